// The settings file: written with its defaults on a first game, read key by key (a key left out
// takes its default; a broken file or a value of the wrong kind is named with its line and its
// default used, a number out of range is named and brought to the nearer end of its range), never
// written by reading, written back whole from the settings screen, and overridden by the command
// line.
#include "support/TestSupport.h"

#include "app/App.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

using namespace brelt;
using testing_support::fileText;
using testing_support::GameFolder;
namespace fs = std::filesystem;

namespace {

// What reading a file told, against what a case wants: nothing when it wants nothing, else a line
// with the words it wants.
void expectTold(const std::string& told, const std::string& wanted, const std::string& what) {
    if (wanted.empty()) EXPECT_EQ(told, "") << what;
    else EXPECT_NE(told.find(wanted), std::string::npos) << what << ": " << told;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    return all;
}

} // namespace

TEST(Settings, AFirstGameWritesTheDefaultsWithWhatEachKeyDoes) {
    GameFolder folder;
    const fs::path path = fs::path(folder.path()) / "config" / "brelt" / "settings.toml";
    SettingsRecord read;
    read.volume = 3;
    // Written whole into a new file and renamed: a game killed meanwhile leaves no half a file.
    fs::create_directories(path.parent_path());
    const std::vector<std::string> changes = testing_support::folderChanges(
        path.parent_path().string(), [&] { EXPECT_EQ(joined(readSettings(path.string(), read)), "") << "a missing file is a first game"; });
    EXPECT_EQ(std::count(changes.begin(), changes.end(), "renamed to settings.toml"), 1);
    for (const char* inPlace : {"created settings.toml", "written settings.toml"})
        EXPECT_EQ(std::count(changes.begin(), changes.end(), inPlace), 0) << inPlace;
    const std::string written = fileText(path);
    for (const char* line : {"mouse_sensitivity = 1.0\n", "invert_look = false\n", "volume = 100\n", "fullscreen = true\n",
                             "darkness_vignette = true\n", "captions = false\n", "difficulty = \"standard\"\n",
                             "field_of_view = 60.0\n", "motion_blur = true\n",
                             "# The volume of every sound"})
        EXPECT_NE(written.find(line), std::string::npos) << line;
    EXPECT_EQ(read.volume, 100);
    // Read back: every value its default, nothing told, the file as it was.
    SettingsRecord again;
    EXPECT_EQ(joined(readSettings(path.string(), again)), "");
    EXPECT_EQ(again.mouseSensitivity, 1.0f);
    EXPECT_TRUE(again.fullscreen && again.darknessVignette && !again.invertLook && !again.captions);
    EXPECT_EQ(fileText(path), written);
}

// A file the player wrote: the good values taken, each bad one named with its line and its
// default used, the file never touched; one that is no TOML at all is set aside whole before a
// fresh one is written (the next test).
TEST(Settings, EachKeyIsReadOnItsOwnAndTheFileIsNeverWritten) {
    GameFolder folder;
    const std::string path = folder.path() + "/settings.toml";
    const struct {
        const char* what;
        const char* text;
        const char* told; // in what is told; empty: nothing
        float sensitivity;
        int volume;
        bool invert;
        Difficulty difficulty = Difficulty::Standard;
        bool setAside = false; // no TOML: kept as settings.toml.damaged
    } cases[] = {
        {"good", "mouse_sensitivity = 2.0\nvolume = 40\ninvert_look = true\ncaptions = true\n", "", 2.0f, 40, true},
        {"a whole number where a number goes", "mouse_sensitivity = 3\n", "", 3.0f, 100, false},
        {"keys left out", "# nothing but a comment\n", "", 1.0f, 100, false},
        {"out of range", "volume = 150\nmouse_sensitivity = 0.5\n",
         "line 1: volume must be a whole number from 0 to 100; 100 is used", 0.5f, 100, false},
        {"a number too small: brought to the nearer end", "\n\nmouse_sensitivity = 0.0\n",
         "line 3: mouse_sensitivity must be a number from 0.1 to 10; 0.1 is used", 0.1f, 100, false},
        {"a number too large: brought to the nearer end", "mouse_sensitivity = 50.0\nvolume = -5\n",
         "line 1: mouse_sensitivity must be a number from 0.1 to 10; 10.0 is used", 10.0f, 0, false},
        {"the wrong kind", "volume = 40\ninvert_look = \"yes\"\n", "line 2: invert_look must be true or false; false is used",
         1.0f, 40, false},
        {"a fraction for a whole number", "volume = 40.5\n", "line 1: volume must be a whole number", 1.0f, 100, false},
        {"a key nobody knows", "volume = 40\nvolumne = 20\n", "line 2: no setting is called 'volumne'", 1.0f, 40, false},
        {"broken", "volume = 40\nmouse_sensitivity = = 2\n", "line 2: ", 1.0f, 100, false, Difficulty::Standard, true},
        {"not closed", "captions = \"yes\n", "line 1: ", 1.0f, 100, false, Difficulty::Standard, true},
        {"a difficulty", "difficulty = \"gentle\"\n", "", 1.0f, 100, false, Difficulty::Gentle},
        {"another", "volume = 3\ndifficulty = \"relentless\"\n", "", 1.0f, 3, false, Difficulty::Relentless},
        {"no such difficulty", "difficulty = \"hard\"\n",
         "line 1: difficulty must be \"gentle\", \"standard\" or \"relentless\"; \"standard\" is used", 1.0f, 100, false},
        {"a difficulty by number", "difficulty = 2\n", "line 1: difficulty must be", 1.0f, 100, false},
        {"a view too wide", "field_of_view = 150\n", "line 1: field_of_view must be a number from 60 to 110; 110.0 is used",
         1.0f, 100, false},
        {"no number at all", "mouse_sensitivity = nan\n", "line 1: mouse_sensitivity must be a number from 0.1 to 10; 1.0 is used",
         1.0f, 100, false},
        // Found by fuzzing: the TOML parser's own check stops at the letter.
        {"a time with a word in it", "volume = 40\nwhen = 2026-12-17Tpause05:00:00Z\n",
         "line 2: Error while parsing time", 1.0f, 100, false, Difficulty::Standard, true},
        {"a letter beyond ASCII in a key", "volume = 40\nsetile\xc2\xbc = 2\n", "line 2: Error while parsing key-value pair",
         1.0f, 100, false, Difficulty::Standard, true},
    };
    for (const auto& c : cases) {
        { std::ofstream(path, std::ios::binary) << c.text; }
        SettingsRecord read;
        const std::string told = joined(readSettings(path, read));
        expectTold(told, *c.told ? path + " " + c.told : "", c.what);
        EXPECT_EQ(read.mouseSensitivity, c.sensitivity) << c.what;
        EXPECT_EQ(read.volume, c.volume) << c.what;
        EXPECT_EQ(read.invertLook, c.invert) << c.what;
        EXPECT_EQ(read.difficulty, c.difficulty) << c.what;
        EXPECT_EQ(fileText(c.setAside ? path + ".damaged" : path), c.text) << c.what << ": the file is the player's";
        EXPECT_EQ(fs::exists(path + ".damaged"), c.setAside) << c.what;
        fs::remove(path + ".damaged");
    }
}

// A settings file the game cannot read (no TOML, or too large to be one a player wrote) is set
// aside before anything is written, under a name no earlier one has (settings.toml.damaged, then
// .2 and on), and the player is told where; a fresh file with the defaults takes its place.
TEST(Settings, AFileTheGameCannotReadIsSetAsideBeforeAnythingIsWritten) {
    GameFolder folder;
    const std::string path = folder.path() + "/settings.toml";
    const std::string big = "# " + std::string(100 * 1024, 'x') + "\nvolume = 10\n";
    const struct {
        std::string text, told, aside;
    } cases[] = {
        {"volume = = 3\n", "line 1: ", path + ".damaged"},
        {"[keys\nforward = 'W'\n", "line 1: ", path + ".damaged.2"},
        {big, "too large to be a settings file", path + ".damaged.3"},
    };
    for (const auto& c : cases) {
        { std::ofstream(path, std::ios::binary) << c.text; }
        SettingsRecord read;
        const std::string told = joined(readSettings(path, read));
        EXPECT_NE(told.find(c.told), std::string::npos) << told;
        EXPECT_NE(told.find("It is kept as " + c.aside), std::string::npos) << told;
        EXPECT_EQ(fileText(c.aside), c.text) << c.aside << " holds what the player wrote";
        EXPECT_EQ(fileText(path), defaultSettingsText());
        EXPECT_EQ(read.volume, 100);
    }
}

// A settings file the player cannot read (its permissions) is told, used as the defaults, left
// byte for byte, and never written while the game runs: leaving the settings screen does not put
// the defaults over it. (Run as root, the test reads as nobody, who cannot.)
TEST(Settings, AnUnreadableFileIsToldAndLeftAsItIs) {
    GameFolder folder;
    const std::string path = folder.path() + "/settings.toml";
    const std::string mine = "volume = 30\n# the player's own note\n";
    { std::ofstream(path, std::ios::binary) << mine; }
    fs::permissions(path, fs::perms::none);
    // The folder may be looked into by anyone, the file read by nobody.
    fs::permissions(folder.path(), fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec,
                    fs::perm_options::add);
    const uid_t was = geteuid();
    if (was == 0) {
        ASSERT_EQ(seteuid(65534), 0);
    }
    SettingsRecord read;
    const std::string told = joined(readSettings(path, read));
    const std::string refused = writeSettings(path, read);
    if (was == 0) {
        ASSERT_EQ(seteuid(0), 0);
    }
    EXPECT_NE(told.find("The settings file " + path + " cannot be read (Permission denied); the defaults are used, "
                        "and the file is left as it is"), std::string::npos) << told;
    EXPECT_TRUE(read.fileUnread);
    EXPECT_EQ(read.volume, 100) << "the defaults";
    EXPECT_NE(refused, "") << "not written";
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fileText(path), mine) << "left byte for byte";
    EXPECT_FALSE(fs::exists(path + ".damaged")) << "not set aside";
}

// A settings file behind a link (kept with the player's other files elsewhere) is written where
// the link leads: the link stays a link and its target holds the new settings; so does any file
// the game writes whole, the records among them.
TEST(Settings, ALinkedFileIsWrittenThroughItsLink) {
    GameFolder folder;
    fs::create_directories(folder.path() + "/dotfiles");
    const std::string target = folder.path() + "/dotfiles/brelt.toml", link = folder.path() + "/settings.toml";
    { std::ofstream(target, std::ios::binary) << "volume = 30\n"; }
    fs::create_symlink(target, link);
    SettingsRecord read;
    EXPECT_EQ(joined(readSettings(link, read)), "");
    ASSERT_EQ(read.volume, 30);
    read.volume = 70;
    ASSERT_EQ(writeSettings(link, read), "");
    EXPECT_TRUE(fs::is_symlink(link)) << "the link is kept";
    EXPECT_EQ(fs::read_symlink(link), target);
    SettingsRecord again;
    readSettings(target, again);
    EXPECT_EQ(again.volume, 70) << "the target holds the new settings";
    EXPECT_FALSE(fs::exists(target + ".new"));
    const std::string records = folder.path() + "/dotfiles/records.txt", recordsLink = folder.path() + "/records.txt";
    { std::ofstream(records, std::ios::binary) << "run 1\n"; }
    fs::create_symlink(records, recordsLink);
    ASSERT_EQ(replaceFileWhole(recordsLink, "run 2\n"), "");
    EXPECT_TRUE(fs::is_symlink(recordsLink));
    EXPECT_EQ(fileText(records), "run 2\n");
}

// Where the settings cannot be written (the folder is a file) or the file is no file, the game
// says so and plays with the defaults.
TEST(Settings, AFolderThatCannotBeWrittenIsToldAndTheDefaultsUsed) {
    GameFolder folder;
    { std::ofstream(folder.path() + "/brelt") << "a file"; }
    SettingsRecord read;
    read.volume = 7;
    const std::string told = joined(readSettings(folder.path() + "/brelt/settings.toml", read));
    EXPECT_NE(told.find("Cannot write the settings file " + folder.path() + "/brelt/settings.toml"), std::string::npos) << told;
    EXPECT_EQ(read.volume, 100);
    fs::create_directories(folder.path() + "/folder/settings.toml");
    EXPECT_NE(joined(readSettings(folder.path() + "/folder/settings.toml", read)).find("is not a settings file"),
              std::string::npos);
    EXPECT_EQ(read.volume, 100);
}

// The command line overrides the file for one game; a value out of range is refused before any
// window opens.
TEST(Settings, TheCommandLineOverridesTheFile) {
    const std::string brelt = BRELT_GAME;
    const struct {
        const char* arguments;
        int exitCode;
        const char* said;
    } cases[] = {{"--sensitivity 0", 2, "--sensitivity needs a number from 0.1 to 10, not '0'"},
                 {"--sensitivity fast", 2, "not 'fast'"},
                 {"--volume 101", 2, "--volume needs a whole number from 0 to 100, not '101'"},
                 {"--volume 5.5", 2, "not '5.5'"},
                 {"--volume", 2, "not ''"},
                 {"--difficulty hard", 2, "--difficulty needs \"gentle\", \"standard\" or \"relentless\", not 'hard'"},
                 {"--difficulty", 2, "--difficulty needs"},
                 {"--difficulty relentless --version", 0, "B.R;E.L.T."},
                 {"--sensitivity 2.5 --volume 0 --version", 0, "B.R;E.L.T."}};
    for (const auto& c : cases) {
        const auto result = testing_support::run(brelt + " " + c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments;
        EXPECT_NE(result.output.find(c.said), std::string::npos) << c.arguments << ": " << result.output;
    }
}

// The [keys] table: each action's key by the name the screens show; a name the game does not know,
// an action nobody has, a key two actions want or one the game keeps are told, and the key left
// as it was. Keys may be swapped.
TEST(Settings, KeysAreReadByNameAndOneKeyDoesOneThing) {
    GameFolder folder;
    const std::string path = folder.path() + "/settings.toml";
    const KeyBindings defaults;
    const struct {
        const char* what;
        const char* keys;
        const char* told;             // in what is told; empty: nothing
        PlayKey action;
        const char* key;              // that action's key after reading
    } cases[] = {
        {"an arrow for forward", "forward = \"Up\"\n", "", PlayKey::Forward, "Up"},
        {"a mouse button to fire", "fire = \"Mouse Right\"\n", "", PlayKey::Fire, "Mouse Right"},
        {"swapped", "forward = \"S\"\nback = \"W\"\n", "", PlayKey::Back, "W"},
        {"no such key", "jump = \"Spacebar\"\n", "line 2: jump is no key the game knows; Space is used", PlayKey::Jump, "Space"},
        {"no such action", "crouch = \"C\"\n", "line 2: no action is called 'crouch'", PlayKey::Jump, "Space"},
        {"taken twice", "forward = \"Up\"\nback = \"Up\"\n", "line 3: back not bound: Up is already Forward's key", PlayKey::Back, "S"},
        {"Escape is the game's", "pause = \"Escape\"\n", "line 2: pause not bound: Escape is kept for quitting", PlayKey::Pause, "P"},
        {"a tuning key", "map = \"F5\"\n", "line 2: map not bound: F5 is kept for the tuning bar", PlayKey::Map, "Tab"},
        {"a default taken", "forward = \"S\"\n", "back has no key (its default S is forward's)", PlayKey::Forward, "S"},
        {"not a table", "keys = 3\n", "line 1: keys must be a table", PlayKey::Forward, "W"},
        // As the file is written for an action left without a key (found by fuzzing: it was told
        // as no key the game knows at every start after the settings screen).
        {"no name", "back = \"D\"\nright = ''\n", "right has no key (its default D is back's)", PlayKey::Right, ""},
    };
    for (const auto& c : cases) {
        const std::string text = std::string(c.keys).rfind("keys =", 0) == 0 ? c.keys : std::string("[keys]\n") + c.keys;
        { std::ofstream(path, std::ios::binary) << text; }
        SettingsRecord read;
        const std::string told = joined(readSettings(path, read));
        expectTold(told, c.told, c.what);
        if (std::string(c.told).find("no key the game knows") == std::string::npos) {
            EXPECT_EQ(told.find("no key the game knows"), std::string::npos) << c.what << ": " << told;
        }
        EXPECT_EQ(keyName(read.keys[c.action]), c.key) << c.what;
        for (int a = 0; a < playKeyCount; ++a)
            for (int b = a + 1; b < playKeyCount; ++b)
                if (read.keys.key[a] >= 0) {
                    EXPECT_NE(read.keys.key[a], read.keys.key[b]) << c.what << ": one key, two actions";
                }
    }
    // Every name reads back as the key it names.
    for (const char* name : {"A", "Z", "0", "9", "Space", "Up", "Left Shift", "Right Ctrl", "Keypad 7", "Page Down", "F1",
                             "Mouse Left", "Mouse 5", "\\", "'", "["})
        EXPECT_EQ(keyName(keyNamed(name)), name);
    EXPECT_EQ(keyNamed("Nothing"), -1);
    EXPECT_EQ(keyNamed(""), -1);
    // The screen's binding refuses as the file does and leaves the keys as they were.
    KeyBindings keys;
    EXPECT_EQ(bindKey(keys, PlayKey::Jump, keyNamed("W")), "W is already Forward's key; choose another");
    EXPECT_EQ(bindKey(keys, PlayKey::Jump, keyNamed("Enter")), "Enter is kept for going on; choose another");
    EXPECT_EQ(bindKey(keys, PlayKey::Jump, 999), "That key has no name the game knows; choose another");
    EXPECT_EQ(keys[PlayKey::Jump], defaults[PlayKey::Jump]);
    EXPECT_EQ(bindKey(keys, PlayKey::Jump, keyNamed("Mouse Right")), "");
    EXPECT_EQ(keyName(keys[PlayKey::Jump]), "Mouse Right");
}

// Leaving the settings screen writes the file again whole (a new file renamed over the old): every
// setting with what it does, the keys, and what the old file held that is no setting of this
// game; read back it gives the same settings.
TEST(Settings, WrittenBackWholeKeepingWhatItDoesAndWhatItDoesNotKnow) {
    GameFolder folder;
    const fs::path path = fs::path(folder.path()) / "config" / "brelt" / "settings.toml";
    fs::create_directories(path.parent_path());
    {
        std::ofstream(path, std::ios::binary) << "# my own note\nvolume = 40\nfavourite_colour = \"blue\"\n[window]\nx = 3\n"
                                                 "[keys]\nforward = \"Up\"\n";
    }
    SettingsRecord settingsRead;
    EXPECT_NE(joined(readSettings(path.string(), settingsRead)).find("no setting is called 'favourite_colour'"), std::string::npos);
    settingsRead.volume = 70;
    settingsRead.fieldOfView = 95.0f;
    settingsRead.mouseSensitivity = 0.15f; // more decimals than a step of the screen's
    settingsRead.motionBlur = false;
    settingsRead.difficulty = Difficulty::Gentle;
    ASSERT_EQ(bindKey(settingsRead.keys, PlayKey::Fire, keyNamed("Right Ctrl")), "");
    const std::vector<std::string> changes = testing_support::folderChanges(
        path.parent_path().string(), [&] { EXPECT_EQ(writeSettings(path.string(), settingsRead), ""); });
    EXPECT_EQ(std::count(changes.begin(), changes.end(), "renamed to settings.toml"), 1);
    EXPECT_EQ(std::count(changes.begin(), changes.end(), "written settings.toml"), 0) << "never written in place";
    const std::string written = fileText(path);
    for (const char* line : {"volume = 70\n", "field_of_view = 95.0\n", "mouse_sensitivity = 0.15\n", "motion_blur = false\n", "difficulty = \"gentle\"\n",
                             "# The volume of every sound", "# How much of the maze the view takes in", "[keys]\n",
                             "forward = 'Up'\n", "fire = 'Right Ctrl'\n", "favourite_colour = 'blue'", "[window]", "x = 3"})
        EXPECT_NE(written.find(line), std::string::npos) << line << " in:\n" << written;
    SettingsRecord again;
    const std::string told = joined(readSettings(path.string(), again));
    EXPECT_EQ(told.find("keys"), std::string::npos) << told;
    EXPECT_EQ(again.volume, 70);
    EXPECT_EQ(again.fieldOfView, 95.0f);
    EXPECT_EQ(again.mouseSensitivity, 0.15f);
    EXPECT_FALSE(again.motionBlur);
    EXPECT_EQ(again.difficulty, Difficulty::Gentle);
    for (int action = 0; action < playKeyCount; ++action) EXPECT_EQ(again.keys.key[action], settingsRead.keys.key[action]);
    // A file the game cannot read is written afresh, and a second write changes nothing.
    { std::ofstream(path, std::ios::binary) << "volume = = 3\n"; }
    EXPECT_EQ(writeSettings(path.string(), again), "");
    const std::string fresh = fileText(path);
    EXPECT_EQ(fresh.find("favourite_colour"), std::string::npos);
    EXPECT_EQ(writeSettings(path.string(), again), "");
    EXPECT_EQ(fileText(path), fresh);
}

// The settings screen's Left and Right: a switch turned, a number a step within its range, a
// name the one before or after.
TEST(Settings, TheScreensStepsStayInRange) {
    SettingsRecord record;
    const auto index = [](const char* words) {
        for (int i = 0; i < settingCount(); ++i)
            if (std::string(settingWords(i)).rfind(words, 0) == 0) return i;
        ADD_FAILURE() << words;
        return 0;
    };
    const struct {
        const char* words;
        int direction, presses;
        const char* shown;
    } cases[] = {{"Volume", 1, 3, "100"},     {"Volume", -1, 3, "70"},          {"Volume", -1, 20, "0"},
                 {"Field of view", 1, 20, "110.0"}, {"Mouse sensitivity", -1, 30, "0.1"}, {"Captions", 1, 1, "on"},
                 {"Captions", 1, 1, "off"},   {"Difficulty", 1, 1, "relentless"}, {"Difficulty", 1, 1, "gentle"},
                 {"Difficulty", -1, 1, "relentless"}};
    for (const auto& c : cases) {
        for (int i = 0; i < c.presses; ++i) stepSetting(index(c.words), c.direction, record);
        EXPECT_EQ(settingValueText(index(c.words), record), c.shown) << c.words;
    }
}

// The render scale is the game's own choice ("auto", the default) or a share of the screen's size:
// read from the file, brought into its range, written back as it was read, stepped on the
// settings screen from the lowest share up to 1 and the game's own choice above it, and set for
// one game as the command line would.
TEST(Settings, TheRenderScaleIsTheGamesChoiceOrAShare) {
    GameFolder folder;
    const std::string path = folder.path() + "/settings.toml";
    const struct {
        const char* text;
        bool automatic;
        float share;
        const char* told;
    } cases[] = {
        {"", true, 1.0f, ""},
        {"render_scale = \"auto\"\n", true, 1.0f, ""},
        {"render_scale = 0.75\n", false, 0.75f, ""},
        {"render_scale = 1\n", false, 1.0f, ""},
        {"render_scale = 0.2\n", false, 0.5f, "line 1: render_scale must be \"auto\" or a number from 0.5 to 1; 0.5 is used"},
        {"render_scale = 3.0\n", false, 1.0f, "line 1: render_scale must be \"auto\" or a number from 0.5 to 1; 1.0 is used"},
        {"render_scale = \"fast\"\n", true, 1.0f, "line 1: render_scale must be \"auto\" or a number from 0.5 to 1; \"auto\" is used"},
        {"render_scale = true\n", true, 1.0f, "line 1: render_scale must be"},
    };
    for (const auto& c : cases) {
        { std::ofstream(path, std::ios::binary) << c.text; }
        SettingsRecord read;
        const std::string told = joined(readSettings(path, read));
        expectTold(told, *c.told ? path + " " + c.told : "", c.text);
        EXPECT_EQ(read.renderScale, (RenderScale{c.automatic, c.share})) << c.text;
        // Written and read again, the same.
        { std::ofstream(path, std::ios::binary) << settingsText(read, ""); }
        SettingsRecord again;
        EXPECT_EQ(joined(readSettings(path, again)), "") << c.text;
        EXPECT_EQ(again.renderScale, read.renderScale) << c.text;
    }
    int row = -1;
    for (int i = 0; i < settingCount(); ++i)
        if (std::string(settingWords(i)) == "Render scale") row = i;
    ASSERT_GE(row, 0);
    SettingsRecord record;
    const struct {
        int direction, presses;
        const char* shown;
    } steps[] = {{1, 1, "auto"}, {-1, 1, "1.0"}, {-1, 2, "0.9"}, {-1, 20, "0.5"}, {1, 10, "1.0"}, {1, 1, "auto"}, {1, 3, "auto"}};
    for (const auto& step : steps) {
        for (int i = 0; i < step.presses; ++i) stepSetting(row, step.direction, record);
        EXPECT_EQ(settingValueText(row, record), step.shown) << step.direction << " x " << step.presses;
    }
    std::string range;
    SettingsRecord given;
    EXPECT_TRUE(settingFromText("render_scale", "0.6", given, range));
    EXPECT_EQ(given.renderScale, (RenderScale{false, 0.6f}));
    EXPECT_TRUE(settingFromText("render_scale", "auto", given, range));
    EXPECT_TRUE(given.renderScale.automatic);
    EXPECT_FALSE(settingFromText("render_scale", "0.3", given, range)) << "the command line refuses what is out of range";
    EXPECT_EQ(range, "\"auto\" or a number from 0.5 to 1");
}

// The board's address and the name on it are texts of the file alone: each read whole or refused
// with its reason (the default, empty, then stands), and written back as read.
TEST(Settings, TheBoardAndTheNameAreReadWholeOrRefused) {
    GameFolder folder;
    const std::string path = folder.path() + "/settings.toml";
    const struct {
        const char* text;
        const char* board;
        const char* name;
        const char* told; // empty: nothing
    } cases[] = {
        {"board = \"http://127.0.0.1:8080\"\nname = \"Ann B\"\n", "http://127.0.0.1:8080", "Ann B", ""},
        {"board = \"https://board.example/brelt/\"\n", "https://board.example/brelt/", "", ""},
        {"board = \"\"\nname = \"\"\n", "", "", ""},
        {"board = \"ftp://127.0.0.1\"\n", "", "", "line 1: board must be an address beginning http:// or https://"},
        {"board = \"http://a b\"\n", "", "", "line 1: board must be"},
        {"board = 8080\n", "", "", "line 1: board must be"},
        {"name = \"Twenty-five characters xx\"\n", "", "", "line 1: name must be at most 24 printable characters"},
        {"name = \"tab\\there\"\n", "", "", "line 1: name must be"},
    };
    for (const auto& c : cases) {
        { std::ofstream(path, std::ios::binary) << c.text; }
        SettingsRecord read;
        const std::string told = joined(readSettings(path, read));
        expectTold(told, *c.told ? path + " " + c.told : "", c.text);
        EXPECT_EQ(read.board, c.board) << c.text;
        EXPECT_EQ(read.name, c.name) << c.text;
        // Written back and read again: the same.
        ASSERT_EQ(writeSettings(path, read), "");
        SettingsRecord again;
        EXPECT_EQ(joined(readSettings(path, again)), "") << c.text;
        EXPECT_EQ(again.board, read.board);
        EXPECT_EQ(again.name, read.name);
    }
}
