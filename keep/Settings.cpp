// The player's settings file: read at start with toml++, each key checked on its own (a key
// missing, of the wrong kind or out of range takes its default, named with its line), written with
// the defaults and what each key does when there is none, and written again whole, with what each
// key does, when the player leaves the settings screen.
#include "keep/Keep.h"

#include <toml++/toml.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <algorithm>
#include <cmath>
#include <sstream>
#include <system_error>
#include <variant>

namespace brelt {

namespace fs = std::filesystem;

namespace {

// A settings file larger than this is not one a player wrote.
constexpr std::uintmax_t largestSettingsFile = 64 * 1024;

// Every key of the file: its name, where it goes, its range and what it does (the comment the
// first file gets).
struct SettingKey {
    const char* name;
    std::variant<float SettingsRecord::*, int SettingsRecord::*, bool SettingsRecord::*, Difficulty SettingsRecord::*,
                 Headphones SettingsRecord::*, RenderScale SettingsRecord::*>
        value;
    double low, high, step; // for numbers; `step`: one press of Left or Right on the settings screen
    const char* words;      // as the settings screen says it
    const char* meaning;
};
const SettingKey settingKeys[] = {
    {"mouse_sensitivity", &SettingsRecord::mouseSensitivity, 0.1, 10.0, 0.1, "Mouse sensitivity",
     "How far the view turns for the mouse's motion (and the right stick's): 1 is the game's own, 2 twice as far; 0.1 to 10."},
    {"invert_look", &SettingsRecord::invertLook, 0, 0, 0, "Invert look", "true: pushing the mouse (or the right stick) up looks down."},
    {"volume", &SettingsRecord::volume, 0, 100, 10, "Volume", "The volume of every sound, 0 (silent) to 100."},
    {"music_volume", &SettingsRecord::musicVolume, 0, 100, 10, "Music volume",
     "The music's volume under the volume of every sound, 0 (silent) to 100."},
    {"effects_volume", &SettingsRecord::effectsVolume, 0, 100, 10, "Effects volume",
     "The volume of every sound but the music (creatures, shots, the darkness), 0 to 100."},
    {"headphones", &SettingsRecord::headphones, 0, 0, 0, "Headphones (from the next start)",
     "\"on\": sound made for headphones (a sound behind is heard behind); \"off\": panned for speakers; "
     "\"auto\": as the sound device says. Takes hold at the next start."},
    {"fullscreen", &SettingsRecord::fullscreen, 0, 0, 0, "Full screen", "false: play in a 1024 x 768 window (as --windowed does)."},
    {"darkness_vignette", &SettingsRecord::darknessVignette, 0, 0, 0, "Darkness at the edges",
     "The screen's edges darken as the darkness comes within 50 units; false: never."},
    {"captions", &SettingsRecord::captions, 0, 0, 0, "Captions",
     "true: short lines in a corner for the game's sounds, for players who cannot hear them."},
    {"field_of_view", &SettingsRecord::fieldOfView, 60.0, 110.0, 5.0, "Field of view",
     "How much of the maze the view takes in, in degrees from its bottom to its top: 60 to 110."},
    {"brightness", &SettingsRecord::brightness, 0.5, 2.0, 0.1, "Brightness",
     "How the dark shows: 1 as made; above it lifts the darks (a mark barely seen in the dark should just show), "
     "below deepens them; 0.5 to 2."},
    {"render_scale", &SettingsRecord::renderScale, lowestRenderScale, 1.0, 0.05, "Render scale",
     "The 3D view is drawn at this share of the screen's size each way and spread over it (the text always at full "
     "size): lower is less sharp and quicker; \"auto\": the largest that keeps up with the display; 0.5 to 1."},
    {"motion_blur", &SettingsRecord::motionBlur, 0, 0, 0, "Motion blur",
     "Sprinting blurs the picture along the view's motion; false: never (for players it makes ill)."},
    {"ghost", &SettingsRecord::ghost, 0, 0, 0, "Ghost of the best run",
     "A pale figure shows where the level's best run was at the same time; false: hidden (G switches it)."},
    {"compass", &SettingsRecord::compass, 0, 0, 0, "Compass",
     "A strip at the top of the screen shows where the view looks and the way to the line; false: hidden."},
    {"minimap", &SettingsRecord::minimap, 0, 0, 0, "Map in the corner",
     "A small map in the top right corner shows the cells seen, their walls, you and the way to the line; false: hidden "
     "(Tab still opens the large map)."},
    {"minimap_turns", &SettingsRecord::minimapTurns, 0, 0, 0, "Corner map turns with the view",
     "true: the corner map turns so that where you look is up; false: north is always up, as on the large map."},
    {"difficulty", &SettingsRecord::difficulty, 0, 0, 0, "Difficulty (from the next game)",
     "\"gentle\": the darkness at three quarters of its pace, a creature's touch costing half; \"standard\": the "
     "game as proven; \"relentless\": the darkness a quarter faster, a touch costing half as much again."},
};
// The settings that are a text, kept in the file alone (no line of the settings screen).
bool boardAddress(const std::string& text) {
    if (text.empty()) return true;
    if (text.size() > 2000 || (text.rfind("http://", 0) != 0 && text.rfind("https://", 0) != 0)) return false;
    for (unsigned char c : text)
        if (c <= 0x20 || c >= 0x7f) return false;
    return true;
}
bool boardName(const std::string& text) {
    if (text.size() > longestBoardName) return false;
    for (unsigned char c : text)
        if (c < 0x20 || c > 0x7e) return false;
    return true;
}
struct TextKey {
    const char* name;
    std::string SettingsRecord::*value;
    bool (*fits)(const std::string&);
    const char* range;
    const char* meaning;
};
const TextKey textKeys[] = {
    {"board", &SettingsRecord::board, boardAddress, "an address beginning http:// or https://, or empty",
     "The board of times each won game that counts is posted to (an address such as \"http://127.0.0.1:8080\"), "
     "where it is replayed and ranked; empty: no board, and nothing is sent."},
    {"name", &SettingsRecord::name, boardName, "at most 24 printable characters",
     "Your name on the board of times; empty: asked for at the first post."},
};
const TextKey* textSettingNamed(const std::string& name) {
    for (const TextKey& key : textKeys)
        if (name == key.name) return &key;
    return nullptr;
}

constexpr const char* keysTable = "keys";
constexpr const char* keysMeaning =
    "The key of each action of play: a letter or digit, Space, Up, Down, Left, Right, Left Shift,\n"
    "# Right Shift, Left Ctrl, Right Ctrl, Left Alt, Right Alt, Tab, Backspace, Insert, Delete, Home,\n"
    "# End, Page Up, Page Down, F1, Keypad 0 to Keypad 9, Mouse Left, Mouse Right, Mouse Middle,\n"
    "# Mouse 4, Mouse 5, ... as the settings screen shows them. One key does one thing; Escape,\n"
    "# Enter and F2 to F12 are the game's own.";

// Enough decimals to give any setting's float back exactly.
constexpr int maxFloatDecimals = 9;

// The settings that are one of a few names, each value with the name the file and the command
// line give it.
template <typename Value>
struct Choices {
    static constexpr bool named = false;
};
template <>
struct Choices<Difficulty> {
    static constexpr bool named = true;
    static constexpr Difficulty all[] = {Difficulty::Gentle, Difficulty::Standard, Difficulty::Relentless};
    static const char* name(Difficulty value) { return difficultyName(value); }
};
template <>
struct Choices<Headphones> {
    static constexpr bool named = true;
    static constexpr Headphones all[] = {Headphones::Auto, Headphones::On, Headphones::Off};
    static const char* name(Headphones value) { return headphonesName(value); }
};

bool isNamed(const SettingKey& key) {
    return std::visit([](auto member) { return Choices<std::decay_t<decltype(SettingsRecord{}.*member)>>::named; }, key.value);
}

bool isRenderScale(const SettingKey& key) {
    return std::holds_alternative<RenderScale SettingsRecord::*>(key.value);
}

// A float as written: the fewest decimals (at least one, so TOML reads a float) that read back as
// the same value, so a player's 0.15 is written back as 0.15, not 0.1.
std::string floatText(float value) {
    char text[32];
    for (int decimals = 1; decimals <= maxFloatDecimals; ++decimals) {
        std::snprintf(text, sizeof text, "%.*f", decimals, double(value));
        if (std::strtof(text, nullptr) == value) break;
    }
    return text;
}

std::string rangeText(const SettingKey& key) {
    if (isNamed(key))
        return std::visit(
            [](auto member) {
                using Value = std::decay_t<decltype(SettingsRecord{}.*member)>;
                std::string names;
                if constexpr (Choices<Value>::named)
                    for (std::size_t i = 0; i < std::size(Choices<Value>::all); ++i)
                        names += std::string(i == 0 ? "" : i + 1 == std::size(Choices<Value>::all) ? " or " : ", ") +
                                 "\"" + Choices<Value>::name(Choices<Value>::all[i]) + "\"";
                return names;
            },
            key.value);
    char range[64];
    std::snprintf(range, sizeof range,
                  std::holds_alternative<int SettingsRecord::*>(key.value) ? "a whole number from %.0f to %.0f"
                                                                           : "a number from %g to %g",
                  key.low, key.high);
    return isRenderScale(key) ? std::string("\"") + autoRenderScaleName + "\" or " + range : range;
}

std::string lineOf(const toml::node& node) {
    return "line " + std::to_string(node.source().begin.line);
}

std::string shownValue(const SettingsRecord& record, const SettingKey& key) {
    return std::visit(
        [&](auto member) -> std::string {
            using Value = std::decay_t<decltype(record.*member)>;
            if constexpr (std::is_same_v<Value, bool>) return record.*member ? "true" : "false";
            else if constexpr (Choices<Value>::named) return "\"" + std::string(Choices<Value>::name(record.*member)) + "\"";
            else if constexpr (std::is_same_v<Value, int>) return std::to_string(record.*member);
            else if constexpr (std::is_same_v<Value, RenderScale>)
                return (record.*member).automatic ? std::string("\"") + autoRenderScaleName + "\"" : floatText((record.*member).share);
            else return floatText(record.*member);
        },
        key.value);
}

// How a key's value was taken: as it stands, brought into its range (a number beyond it, when the
// caller allows), or not at all.
enum class Taken { AsItStands, IntoRange, Refused };

// Puts one key's value into the settings; what is wrong with it in `why` when it is not taken as
// it stands.
Taken takeValue(const toml::node& node, const SettingKey& key, SettingsRecord& into, std::string& why,
                bool bringIntoRange) {
    return std::visit(
        [&](auto member) {
            using Value = std::decay_t<decltype(into.*member)>;
            if constexpr (std::is_same_v<Value, bool>) {
                if (!node.is_boolean()) {
                    why = "must be true or false";
                    return Taken::Refused;
                }
                into.*member = **node.as_boolean();
                return Taken::AsItStands;
            } else if constexpr (Choices<Value>::named) {
                for (Value value : Choices<Value>::all)
                    if (node.is_string() && **node.as_string() == Choices<Value>::name(value)) {
                        into.*member = value;
                        return Taken::AsItStands;
                    }
                why = "must be " + rangeText(key);
                return Taken::Refused;
            } else {
                const bool whole = std::is_same_v<Value, int>;
                why = "must be " + rangeText(key);
                if constexpr (std::is_same_v<Value, RenderScale>)
                    if (node.is_string() && **node.as_string() == autoRenderScaleName) {
                        into.*member = RenderScale{};
                        return Taken::AsItStands;
                    }
                const std::optional<double> number =
                    whole ? (node.is_integer() ? std::optional<double>(double(**node.as_integer())) : std::nullopt)
                          : node.value<double>();
                if (!number || std::isnan(*number)) return Taken::Refused;
                const bool within = *number >= key.low && *number <= key.high;
                if (!within && !bringIntoRange) return Taken::Refused;
                const double value = std::clamp(*number, key.low, key.high); // the nearer end
                if constexpr (std::is_same_v<Value, RenderScale>) into.*member = RenderScale{false, float(value)};
                else into.*member = Value(value);
                return within ? Taken::AsItStands : Taken::IntoRange;
            }
        },
        key.value);
}

// The settings file's bytes; false when it is no file, or too large to be one a player wrote.
bool settingsFileText(const std::string& path, std::string& text) {
    std::error_code error;
    if (!fs::is_regular_file(path, error) || fs::file_size(path, error) > largestSettingsFile) return false;
    return readWholeFile(path, text);
}

// The file's text read into `into`, what is wrong told; false when the text is no TOML at all.
bool readSettingsInto(const std::string& path, const std::string& text, SettingsRecord& into, std::vector<std::string>& told);

// A text as TOML writes a string, quoted and escaped.
std::string quoted(const std::string& text) {
    std::ostringstream out;
    out << toml::value<std::string>(text);
    return out.str();
}

const SettingKey* settingNamed(const std::string& name) {
    for (const SettingKey& key : settingKeys)
        if (name == key.name) return &key;
    return nullptr;
}

// The [keys] table: each action's key by its name; an action not named keeps its default key, a
// name the game does not know or a key another action has already is told and the default kept.
void readKeys(const std::string& path, const toml::table& file, KeyBindings& keys, std::vector<std::string>& told) {
    const toml::node* node = file.get(keysTable);
    if (!node) return;
    const toml::table* table = node->as_table();
    if (!table) {
        told.push_back(path + " " + lineOf(*node) + ": keys must be a table ([keys]); the default keys are used");
        return;
    }
    KeyBindings chosen; // the defaults, then each named key in the file's order
    const KeyBindings defaults;
    for (int action = 0; action < playKeyCount; ++action) chosen.key[action] = -1;
    // In the file's order (the table itself is kept by name): the first to name a key has it.
    std::vector<std::pair<std::string, const toml::node*>> named;
    for (const auto& [name, value] : *table) named.emplace_back(std::string(name.str()), &value);
    std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) {
        return a.second->source().begin.line < b.second->source().begin.line;
    });
    for (const auto& [name, node] : named) {
        const toml::node& value = *node;
        PlayKey action;
        if (!playKeyNamed(name, action)) {
            told.push_back(path + " " + lineOf(value) + ": no action is called '" + name + "'");
            continue;
        }
        // No name: no key of the file's choosing (as the file is written for an action left without
        // one), so the default, if it is free.
        if (value.is_string() && value.as_string()->get().empty()) continue;
        const int code = value.is_string() ? keyNamed(**value.as_string()) : -1;
        const std::string refused = code < 0 ? "is no key the game knows" : bindKey(chosen, action, code);
        if (!refused.empty()) told.push_back(path + " " + lineOf(value) + ": " + playKeyName(action) + " " + (code < 0 ? refused : "not bound: " + refused) +
                                             "; " + keyName(defaults[action]) + " is used");
    }
    // An action without a key of its own takes its default, unless another has taken that.
    for (int action = 0; action < playKeyCount; ++action) {
        if (chosen.key[action] >= 0) continue;
        chosen.key[action] = defaults.key[action];
        for (int other = 0; other < playKeyCount; ++other)
            if (other != action && chosen.key[other] == defaults.key[action]) {
                told.push_back(path + ": " + playKeyName(PlayKey(action)) + " has no key (its default " + keyName(defaults.key[action]) +
                               " is " + playKeyName(PlayKey(other)) + "'s)");
                chosen.key[action] = -1;
            }
    }
    keys = chosen;
}

} // namespace

int settingCount() {
    return int(std::size(settingKeys));
}

const char* settingWords(int index) {
    return settingKeys[index].words;
}

std::string settingValueText(int index, const SettingsRecord& record) {
    const SettingKey& key = settingKeys[index];
    if (std::holds_alternative<bool SettingsRecord::*>(key.value)) return record.*std::get<bool SettingsRecord::*>(key.value) ? "on" : "off";
    const std::string shown = shownValue(record, key);
    const bool quoted = !shown.empty() && shown.front() == '"';
    return quoted ? shown.substr(1, shown.size() - 2) : shown; // a name without its quotes
}

void stepSetting(int index, int direction, SettingsRecord& record) {
    const SettingKey& key = settingKeys[index];
    std::visit(
        [&](auto member) {
            using Value = std::decay_t<decltype(record.*member)>;
            if constexpr (std::is_same_v<Value, bool>) record.*member = !(record.*member);
            else if constexpr (Choices<Value>::named) {
                const auto& all = Choices<Value>::all;
                const int count = int(std::size(all));
                int at = 0;
                while (at < count && all[at] != record.*member) ++at;
                record.*member = all[((at + direction) % count + count) % count];
            } else if constexpr (std::is_same_v<Value, RenderScale>) {
                // From the lowest share up to 1, and the game's own choice above it.
                RenderScale& scale = record.*member;
                if (scale.automatic) {
                    if (direction < 0) scale = RenderScale{false, 1.0f};
                } else if (direction > 0 && scale.share >= float(key.high)) {
                    scale = RenderScale{};
                } else {
                    const double steps = std::round((double(scale.share) - key.low) / key.step) + direction;
                    scale.share = float(std::clamp(key.low + steps * key.step, key.low, key.high));
                }
            } else {
                // Steps from the low end, so that a value typed into the file comes back onto them.
                const double steps = std::round((double(record.*member) - key.low) / key.step) + direction;
                record.*member = Value(std::clamp(key.low + steps * key.step, key.low, key.high));
            }
        },
        key.value);
}

std::string writeSettings(const std::string& path, const SettingsRecord& record) {
    if (path.empty()) return "the game has no folder for settings (neither XDG_CONFIG_HOME nor HOME is set)";
    if (record.fileUnread) return "the file could not be read at the start, so it is left as it is";
    // What the file holds that is no setting of this game (a newer version's, a player's note as a
    // key) is kept as it was; a file that cannot be read is written afresh.
    std::string text;
    const std::string kept = settingsFileText(path, text) ? keptSettingsText(text) : "";
    return replaceFileWhole(path, settingsText(record, kept));
}

std::string keptSettingsText(const std::string& text) {
    try {
        toml::table others = toml::parse(text);
        for (const SettingKey& key : settingKeys) others.erase(key.name);
        for (const TextKey& key : textKeys) others.erase(key.name);
        others.erase(keysTable);
        if (others.empty()) return "";
        std::ostringstream out;
        out << others;
        return out.str();
    } catch (const toml::parse_error&) {
        return "";
    }
}

bool settingFromText(const std::string& name, const std::string& text, SettingsRecord& into, std::string& range) {
    const SettingKey* key = settingNamed(name);
    if (!key) return false;
    range = rangeText(*key);
    // The text read as the file's value would be: the same kinds and the same range. A name is a
    // string there; on the command line it needs no quotes.
    const bool named = isNamed(*key) || (isRenderScale(*key) && text == autoRenderScaleName);
    const bool quoted = !text.empty() && text.front() == '"';
    try {
        const toml::table table = toml::parse(std::string(key->name) + " = " + (named && !quoted ? "'" + text + "'" : text));
        std::string why;
        return table.get(key->name) && takeValue(*table.get(key->name), *key, into, why, false) == Taken::AsItStands;
    } catch (const toml::parse_error&) {
        return false;
    }
}

int settingIndex(const std::string& name) {
    const SettingKey* key = settingNamed(name);
    return key ? int(key - settingKeys) : -1;
}

void copySetting(int index, const SettingsRecord& from, SettingsRecord& to) {
    if (index < 0 || index >= settingCount()) return;
    std::visit([&](auto member) { to.*member = from.*member; }, settingKeys[index].value);
}

std::string settingsPath() {
    const std::string config = playerFolder("XDG_CONFIG_HOME", ".config");
    return config.empty() ? "" : config + "/settings.toml";
}

std::string defaultSettingsText() {
    const SettingsRecord defaults;
    return settingsText(defaults, "");
}

std::string settingsText(const SettingsRecord& record, const std::string& kept) {
    std::string text = "# B.R;E.L.T. settings. A key left out takes its default; the game reads this file at\n"
                       "# start and writes it again, whole, when you leave its settings screen. --sensitivity,\n"
                       "# --volume, --difficulty and --windowed override it for one game.\n";
    for (const SettingKey& key : settingKeys)
        text += std::string("\n# ") + key.meaning + "\n" + key.name + " = " + shownValue(record, key) + "\n";
    for (const TextKey& key : textKeys)
        text += std::string("\n# ") + key.meaning + "\n" + key.name + " = " + quoted(record.*key.value) + "\n";
    if (!kept.empty()) text += "\n# Not settings of this version of the game, kept as they were:\n" + kept + "\n";
    text += std::string("\n# ") + keysMeaning + "\n[" + keysTable + "]\n";
    for (int action = 0; action < playKeyCount; ++action)
        text += std::string(playKeyName(PlayKey(action))) + " = " + quoted(keyName(record.keys.key[action])) + "\n";
    return text;
}

std::vector<std::string> readSettings(const std::string& path, SettingsRecord& into) {
    into = SettingsRecord{};
    std::vector<std::string> told;
    if (path.empty()) return told;
    std::error_code error;
    if (!fs::exists(path, error)) {
        // A first game: the file with every default and what it does, for the player to change,
        // written whole (a game killed meanwhile leaves none, and the next game writes it).
        const std::string why = replaceFileWhole(path, defaultSettingsText());
        if (!why.empty()) told.push_back("Cannot write the settings file " + path + ": " + why + "; the defaults are used");
        return told;
    }
    std::string text;
    const bool file = settingsFileText(path, text);
    if (file && readSettingsInto(path, text, into, told)) return told;
    if (!file && fs::is_regular_file(path, error) && fs::file_size(path, error) <= largestSettingsFile) {
        // There, but not to be read by this player (its permissions): the player's file is theirs to
        // mend, so it is neither set aside nor written over while this game runs.
        told.push_back("The settings file " + path + " cannot be read (" + std::strerror(errno) +
                       "); the defaults are used, and the file is left as it is");
        into.fileUnread = true;
        return told;
    }
    // A file the game cannot read at all (too large to be the player's, or no TOML) is set aside
    // before anything is written in its place, so that what the player wrote is never lost.
    if (!file && !fs::is_regular_file(path, error)) {
        told.push_back("The settings file " + path + " is not a settings file; the defaults are used");
        return told;
    }
    if (!file) told.push_back("The settings file " + path + " is too large to be a settings file; the defaults are used");
    const std::string aside = setFileAside(path, ".damaged", error);
    told.push_back(error ? "It could not be set aside (" + error.message() + "); leaving the settings screen writes over it"
                         : "It is kept as " + aside + "; the game writes a new one");
    if (!error) {
        const std::string why = replaceFileWhole(path, defaultSettingsText());
        if (!why.empty()) told.push_back("Cannot write the settings file " + path + ": " + why);
    }
    return told;
}

std::vector<std::string> readSettingsText(const std::string& path, const std::string& text, SettingsRecord& into) {
    std::vector<std::string> told;
    readSettingsInto(path, text, into, told);
    return told;
}

namespace {
bool readSettingsInto(const std::string& path, const std::string& text, SettingsRecord& into, std::vector<std::string>& told) {
    into = SettingsRecord{};
    toml::table table;
    try { // toml++ reports a file it cannot read by an exception; it goes no further than here
        table = toml::parse(text, path);
    } catch (const toml::parse_error& broken) {
        told.push_back(path + " line " + std::to_string(broken.source().begin.line) + ": " +
                       std::string(broken.description()) + "; the defaults are used");
        return false;
    }
    for (const auto& [name, node] : table) {
        if (name.str() != keysTable && !settingNamed(std::string(name.str())) && !textSettingNamed(std::string(name.str()))) told.push_back(path + " " + lineOf(node) + ": no setting is called '" + std::string(name.str()) + "'");
    }
    for (const SettingKey& key : settingKeys) {
        const toml::node* node = table.get(key.name);
        if (!node) continue; // left out: the default
        // A value of the wrong kind gives way to the default; a number beyond the range is brought
        // to its nearer end, as the settings screen would go no further.
        std::string why;
        const Taken taken = takeValue(*node, key, into, why, true);
        if (taken != Taken::AsItStands)
            told.push_back(path + " " + lineOf(*node) + ": " + key.name + " " + why + "; " +
                           shownValue(taken == Taken::IntoRange ? into : SettingsRecord{}, key) + " is used");
    }
    for (const TextKey& key : textKeys) {
        const toml::node* node = table.get(key.name);
        if (!node) continue;
        if (node->is_string() && key.fits(**node->as_string())) into.*key.value = **node->as_string();
        else told.push_back(path + " " + lineOf(*node) + ": " + key.name + " must be " + key.range + "; " +
                            quoted(SettingsRecord{}.*key.value) + " is used");
    }
    readKeys(path, table, into.keys, told);
    return true;
}
} // namespace

} // namespace brelt
