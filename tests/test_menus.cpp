// The menus of the front door: presses of keys, the pad and the mouse, and the screen and line they
// reach, what a choice asks of the frame loop, settings changed at once and written when left,
// keys bound on the screen.
#include "support/TestSupport.h"

#include "app/App.h"
#include "app/Controls.h"
#include "app/FrontDoor.h"
#include "app/Runs.h"
#include "ui/Ui.h"

#include <GLFW/glfw3.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace brelt;
using testing_support::fileText;
using testing_support::testSession;
using testing_support::GameFolder;
namespace fs = std::filesystem;

namespace {

// The player's folders in a folder of the test's own, so that nothing is read from a real home
// and the settings screen writes there.
class Menus : public ::testing::Test {
protected:
    GameFolder folder;
    void SetUp() override {
        setenv("XDG_DATA_HOME", (folder.path() + "/data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder.path() + "/config").c_str(), 1);
        testSession().settings = SettingsRecord{};
        setForThisGame(testSession(), LaunchOptions{});
    }
    void TearDown() override {
        closeFrontDoor();
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_CONFIG_HOME");
        testSession().settings = SettingsRecord{};
    }
};

// A line of presses: U, D, L, R (arrows), E (Enter), X (Escape); digits are typed.
DoorAnswer press(char key) {
    MenuPresses presses;
    switch (key) {
    case 'U': presses.up = true; break;
    case 'D': presses.down = true; break;
    case 'L': presses.left = true; break;
    case 'R': presses.right = true; break;
    case 'E': presses.choose = true; break;
    case 'X': presses.back = true; break;
    default: presses.digits = std::string(1, key);
    }
    return useFrontDoor(testSession(), presses);
}

DoorAnswer pressAll(const std::string& keys) {
    DoorAnswer last;
    for (char key : keys) last = press(key);
    return last;
}

std::string chosenLine() {
    const ui::Menu& menu = frontDoorMenu();
    return menu.selected < 0 ? "" : menu.items[size_t(menu.selected)].label;
}

// The middle of a menu line on the 1024 x 768 picture, found through the layout the mouse uses.
bool pointAt(const std::string& label, float& x, float& y) {
    const ui::Menu& menu = frontDoorMenu();
    x = 0.5f * float(screenWidth);
    for (y = 0.0f; y < float(screenHeight); y += 1.0f) {
        const int item = ui::menuItemAt(menu, x, y, float(screenWidth), float(screenHeight));
        if (item >= 0 && menu.items[size_t(item)].label == label) return true;
    }
    return false;
}

} // namespace

TEST_F(Menus, KeyPressesReachTheirLines) {
    const struct {
        const char* presses;
        Screen screen;
        const char* line;
        DoorOrder order;
    } cases[] = {
        {"", Screen::Title, "Play", DoorOrder::None},
        {"D", Screen::Title, "Maze of the day", DoorOrder::None}, // no run to continue: passed over
        {"U", Screen::Title, "Quit", DoorOrder::None},            // round from the first to the last
        {"DDDDDDD", Screen::Title, "Play", DoorOrder::None},
        {"E", Screen::Title, "Play", DoorOrder::Play},
        {"UE", Screen::Title, "Quit", DoorOrder::Quit},
        {"DE", Screen::Title, "Maze of the day", DoorOrder::PlayMaze},
        {"DDDDE", Screen::Settings, "Mouse sensitivity", DoorOrder::None},
        {"DDDDEX", Screen::Title, "Settings", DoorOrder::None}, // back where it was
        {"DDDDDE", Screen::Controls, "Back", DoorOrder::None},   // lines to read are passed over
        {"DDDDDED", Screen::Controls, "Back", DoorOrder::None},
        {"DDDDDEE", Screen::Title, "Controls", DoorOrder::None},
        {"DDDE", Screen::BestTimes, "Back", DoorOrder::None},
        {"DDE", Screen::Seed, "Back", DoorOrder::None},   // nothing typed: nothing to play
        {"DDE42", Screen::Seed, "Play this maze", DoorOrder::None},
        {"DDE42E", Screen::Seed, "Play this maze", DoorOrder::PlayMaze},
        {"DDE4X", Screen::Title, "A maze by seed", DoorOrder::None},
        {"X", Screen::Title, "Play", DoorOrder::None}, // Escape on the title is the frame loop's: it quits
    };
    for (const auto& c : cases) {
        openTitle(testSession().settings);
        const DoorAnswer answer = pressAll(c.presses);
        EXPECT_EQ(frontDoorScreen(), c.screen) << c.presses;
        EXPECT_EQ(chosenLine(), c.line) << c.presses;
        EXPECT_EQ(answer.order, c.order) << c.presses;
        EXPECT_EQ(ui::shownMenu(), &frontDoorMenu()) << c.presses;
    }
    openTitle(testSession().settings);
    EXPECT_TRUE(press('X').escapeTaken == false) << "Escape on the title quits";
    EXPECT_EQ(pressAll("DDE42E").seed, 42u);
    openTitle(testSession().settings);
    EXPECT_EQ(pressAll("DE").day, todayInUtc());
    openTitle(testSession().settings);
    EXPECT_TRUE(pressAll("DDDDEX").escapeTaken) << "Escape that leaves a screen quits nothing";
    // Presses that came within one frame (or an arrow held, repeating) each move a line.
    openTitle(testSession().settings);
    MenuPresses twice;
    twice.down = 3;
    useFrontDoor(testSession(), twice);
    EXPECT_EQ(chosenLine(), "Best times");

    openPauseMenu(testSession().settings);
    const struct {
        const char* presses;
        DoorOrder order;
    } pauseCases[] = {{"E", DoorOrder::Resume}, {"DE", DoorOrder::Restart}, {"DDDDE", DoorOrder::BackToTitle},
                      {"UE", DoorOrder::Quit}};
    for (const auto& c : pauseCases) {
        openPauseMenu(testSession().settings);
        EXPECT_EQ(frontDoorMenu().title, "PAUSED");
        EXPECT_EQ(pressAll(c.presses).order, c.order) << c.presses;
    }
    openPauseMenu(testSession().settings);
    EXPECT_EQ(pressAll("DDE").order, DoorOrder::None);
    EXPECT_EQ(frontDoorScreen(), Screen::Settings);
}

// The pad moves as the arrows do: the d-pad or the left stick pushed past half its travel (once
// per push), A chooses, B goes back.
TEST_F(Menus, ThePadMovesThroughAMenu) {
    GLFWgamepadstate rest{}, before{};
    const auto padPress = [&](GLFWgamepadstate pad) {
        MenuPresses presses;
        padMenuPresses(pad, before, presses);
        before = pad;
        return useFrontDoor(testSession(), presses);
    };
    const auto button = [&](int which) {
        GLFWgamepadstate pad = rest;
        pad.buttons[which] = GLFW_PRESS;
        return pad;
    };
    const auto stick = [&](float y) {
        GLFWgamepadstate pad = rest;
        pad.axes[GLFW_GAMEPAD_AXIS_LEFT_Y] = y;
        return pad;
    };
    openTitle(testSession().settings);
    padPress(button(GLFW_GAMEPAD_BUTTON_DPAD_DOWN));
    EXPECT_EQ(chosenLine(), "Maze of the day");
    padPress(button(GLFW_GAMEPAD_BUTTON_DPAD_DOWN)); // held: no second press
    EXPECT_EQ(chosenLine(), "Maze of the day");
    padPress(rest);
    padPress(stick(0.9f));
    padPress(stick(0.95f)); // still pushed: once
    EXPECT_EQ(chosenLine(), "A maze by seed");
    padPress(stick(0.3f)); // not past half: nothing
    padPress(stick(-0.8f));
    EXPECT_EQ(chosenLine(), "Maze of the day");
    padPress(stick(0.0f));
    padPress(stick(0.8f));
    padPress(rest);
    padPress(button(GLFW_GAMEPAD_BUTTON_A));
    EXPECT_EQ(frontDoorScreen(), Screen::Seed);
    padPress(button(GLFW_GAMEPAD_BUTTON_B));
    EXPECT_EQ(frontDoorScreen(), Screen::Title);
}

// The pointer chooses the line it moves over and a click takes it; a click beside the pause menu
// is left to play on.
TEST_F(Menus, ThePointerChoosesAndAClickTakes) {
    openTitle(testSession().settings);
    float x = 0.0f, y = 0.0f;
    ASSERT_TRUE(pointAt("Best times", x, y));
    MenuPresses presses;
    presses.pointerX = x;
    presses.pointerY = y;
    useFrontDoor(testSession(), presses);
    EXPECT_EQ(chosenLine(), "Play") << "a pointer resting there chooses nothing";
    presses.pointerMoved = true;
    useFrontDoor(testSession(), presses);
    EXPECT_EQ(chosenLine(), "Best times");
    presses.click = true;
    EXPECT_TRUE(useFrontDoor(testSession(), presses).clickTaken);
    EXPECT_EQ(frontDoorScreen(), Screen::BestTimes);
    ASSERT_FALSE(pointAt("Continue the run", x, y)) << "a line that cannot be chosen is no target";

    openPauseMenu(testSession().settings);
    MenuPresses beside;
    beside.click = true;
    beside.pointerX = 10.0f;
    beside.pointerY = 0.5f * float(screenHeight);
    const DoorAnswer answer = useFrontDoor(testSession(), beside);
    EXPECT_FALSE(answer.clickTaken);
    EXPECT_EQ(answer.order, DoorOrder::None);
    ASSERT_TRUE(pointAt("Resume", x, y));
    MenuPresses onResume;
    onResume.click = true;
    onResume.pointerX = x;
    onResume.pointerY = y;
    EXPECT_EQ(useFrontDoor(testSession(), onResume).order, DoorOrder::Resume);
}

// Settings change at once and are written when their screen is left; a key is bound by pressing
// it, a taken one refused with the action that has it, Escape keeping the old one.
TEST_F(Menus, SettingsChangeAtOnceAndKeysAreBoundOnTheScreen) {
    openTitle(testSession().settings);
    pressAll("DDDDE"); // Settings
    pressAll("DDL");  // Volume, one step down
    EXPECT_EQ(testSession().settings.volume, 90);
    EXPECT_EQ(frontDoorMenu().items[size_t(frontDoorMenu().selected)].value, "90");
    const std::string file = folder.path() + "/config/brelt/settings.toml";
    EXPECT_FALSE(fs::exists(file)) << "written when the screen is left";
    while (chosenLine() != "Full screen") EXPECT_EQ(press('D').order, DoorOrder::None);
    EXPECT_EQ(pressAll("R").order, DoorOrder::WindowChanged) << "full screen switched";
    EXPECT_FALSE(testSession().settings.fullscreen);
    // Down to the forward key: Enter, then the key.
    while (chosenLine() != "Key: Forward") press('D');
    press('E');
    EXPECT_EQ(frontDoorMenu().items[size_t(frontDoorMenu().selected)].value, "press a key");
    MenuPresses up;
    up.key = keyNamed("Up");
    useFrontDoor(testSession(), up);
    EXPECT_EQ(keyName(testSession().settings.keys[PlayKey::Forward]), "Up");
    press('D');
    press('E');
    useFrontDoor(testSession(), up); // back wants Up too
    EXPECT_EQ(keyName(testSession().settings.keys[PlayKey::Back]), "S");
    EXPECT_EQ(frontDoorMenu().footer.front(), "Up is already Forward's key; choose another");
    press('E');
    EXPECT_FALSE(press('X').escapeTaken && frontDoorScreen() != Screen::Settings) << "Escape while a key is awaited keeps the old";
    EXPECT_EQ(frontDoorScreen(), Screen::Settings);
    EXPECT_EQ(keyName(testSession().settings.keys[PlayKey::Back]), "S");
    EXPECT_TRUE(press('X').escapeTaken);
    EXPECT_EQ(frontDoorScreen(), Screen::Title);
    const std::string written = fileText(file);
    for (const char* line : {"volume = 90\n", "fullscreen = false\n", "forward = 'Up'\n", "back = 'S'\n", "# The volume of every sound"})
        EXPECT_NE(written.find(line), std::string::npos) << line << " in:\n" << written;
    // The controls screen and the pause menu show the keys as bound.
    openTitle(testSession().settings);
    pressAll("DDDDDE");
    bool shown = false;
    for (const ui::MenuItem& item : frontDoorMenu().items) shown = shown || (item.label == "Forward" && item.value == "Up");
    EXPECT_TRUE(shown);
    ASSERT_EQ(bindKey(testSession().settings.keys, PlayKey::Pause, keyNamed("Home")), "");
    openPauseMenu(testSession().settings);
    EXPECT_EQ(frontDoorMenu().footer.front().rfind("Home or a click", 0), 0u) << frontDoorMenu().footer.front();
}

// The brightness screen: over the title at a first start (and not at another), its marks lifted
// with the brightness as Left and Right change it, Escape going on to the title with the file
// written; and from the settings screen by Enter on the brightness's line, back to it after.
TEST_F(Menus, TheBrightnessIsSetByItsMarksAtTheFirstStart) {
    openTitle(testSession().settings);
    EXPECT_EQ(frontDoorScreen(), Screen::Title);
    openTitle(testSession().settings, true);
    ASSERT_EQ(frontDoorScreen(), Screen::Brightness);
    EXPECT_FLOAT_EQ(frontDoorMenu().markBrightness, 1.0f);
    pressAll("RR");
    EXPECT_FLOAT_EQ(testSession().settings.brightness, 1.2f);
    EXPECT_FLOAT_EQ(frontDoorMenu().markBrightness, 1.2f) << "the marks as the brightness shows them now";
    EXPECT_EQ(frontDoorMenu().items.front().value, "1.2");
    EXPECT_TRUE(press('X').escapeTaken) << "Escape goes on, and quits nothing";
    EXPECT_EQ(frontDoorScreen(), Screen::Title);
    EXPECT_EQ(frontDoorMenu().markBrightness, 0.0f) << "no marks on the title";
    EXPECT_NE(fileText(folder.path() + "/config/brelt/settings.toml").find("brightness = 1.2\n"), std::string::npos);
    pressAll("DDDDE"); // Settings
    while (chosenLine() != "Brightness") press('D');
    press('E');
    ASSERT_EQ(frontDoorScreen(), Screen::Brightness);
    pressAll("L");
    while (chosenLine() != "Done") press('D');
    press('E');
    EXPECT_EQ(frontDoorScreen(), Screen::Settings);
    EXPECT_EQ(chosenLine(), "Brightness") << "back where it was left";
    EXPECT_FLOAT_EQ(testSession().settings.brightness, 1.1f);
}

// What the command line sets is for one game: leaving the settings screen writes the file's own
// values of those settings back, but for one the player changed there.
TEST_F(Menus, TheCommandLinesSettingsAreForThisGameAlone) {
    const std::string file = folder.path() + "/config/brelt/settings.toml";
    fs::create_directories(folder.path() + "/config/brelt");
    { std::ofstream(file) << "volume = 80\nmouse_sensitivity = 2.0\ndifficulty = \"gentle\"\n"; }
    EXPECT_TRUE(readSettings(file, testSession().settings).empty());
    LaunchOptions options;
    options.settings = {{"volume", "30"}, {"mouse_sensitivity", "4"}, {"difficulty", "relentless"}};
    options.windowed = true;
    setForThisGame(testSession(), options);
    EXPECT_EQ(testSession().settings.volume, 30);
    EXPECT_EQ(testSession().settings.mouseSensitivity, 4.0f);
    EXPECT_EQ(testSession().settings.difficulty, Difficulty::Relentless);
    EXPECT_FALSE(testSession().settings.fullscreen);
    openTitle(testSession().settings);
    pressAll("DDDDE"); // Settings
    pressAll("DDR");   // Volume, one step up: the player's own choice
    EXPECT_EQ(testSession().settings.volume, 40);
    EXPECT_TRUE(press('X').escapeTaken);
    const std::string written = fileText(file);
    for (const char* line : {"volume = 40\n", "mouse_sensitivity = 2.0\n", "difficulty = \"gentle\"\n", "fullscreen = true\n"})
        EXPECT_NE(written.find(line), std::string::npos) << line << " in:\n" << written;
    EXPECT_EQ(testSession().settings.mouseSensitivity, 4.0f) << "this game keeps the command line's";
}

// The best times screen lists each kept time with its day, and the longest run.
TEST_F(Menus, TheBestTimesShowTheirDays) {
    readRecords();
    keepTime("level 1", 61.5, 3);
    openTitle(testSession().settings);
    pressAll("DDDE");
    const ui::Menu& menu = frontDoorMenu();
    ASSERT_GE(menu.items.size(), 3u);
    EXPECT_EQ(menu.items[0].label, "level 1");
    EXPECT_EQ(menu.items[0].value.rfind("61.50 s   20", 0), 0u) << menu.items[0].value;
    EXPECT_EQ(menu.items[1].label, "Longest run");
    EXPECT_EQ(menu.items[1].value, "3 levels");
    unsetenv("XDG_DATA_HOME");
    readRecords();
}
