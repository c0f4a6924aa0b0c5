// The names of keys and mouse buttons as the settings file and the screens show them, the actions
// a player may give keys of their own, and the rule that one key does one thing.
#include "keep/Keep.h"

#include <GLFW/glfw3.h>
#include <cstring>

namespace brelt {

// Ties key codes, their names and the player's actions together. keyName makes a name from a code,
// and keyNamed goes back by trying keyName on one code after another, so the two cannot disagree.
// bindKey changes a binding only after it has ruled out keys that are nameless, kept or taken. The
// assertions stop the build when the default bindings, written as numbers elsewhere, part from
// GLFW's constants.
static_assert(KeyBindings{}.key[int(PlayKey::Forward)] == GLFW_KEY_W && KeyBindings{}.key[int(PlayKey::Back)] == GLFW_KEY_S &&
                  KeyBindings{}.key[int(PlayKey::Left)] == GLFW_KEY_A && KeyBindings{}.key[int(PlayKey::Right)] == GLFW_KEY_D &&
                  KeyBindings{}.key[int(PlayKey::Jump)] == GLFW_KEY_SPACE &&
                  KeyBindings{}.key[int(PlayKey::Sprint)] == GLFW_KEY_LEFT_SHIFT &&
                  KeyBindings{}.key[int(PlayKey::Fire)] == mouseButtonKey + GLFW_MOUSE_BUTTON_LEFT &&
                  KeyBindings{}.key[int(PlayKey::Pause)] == GLFW_KEY_P && KeyBindings{}.key[int(PlayKey::Map)] == GLFW_KEY_TAB &&
                  KeyBindings{}.key[int(PlayKey::HideBar)] == GLFW_KEY_F1 && KeyBindings{}.key[int(PlayKey::Ghost)] == GLFW_KEY_G &&
                  KeyBindings{}.key[int(PlayKey::Restart)] == GLFW_KEY_R,
              "the default keys are GLFW's numbers for them");
// Buttons are GLFW's numbers raised by mouseButtonKey, so one int holds either kind without a
// clash. keyNamed's scan ends at keyCodeCount and would miss a button numbered beyond it.
static_assert(GLFW_KEY_LAST < mouseButtonKey && mouseButtonKey + GLFW_MOUSE_BUTTON_LAST < keyCodeCount,
              "every key and button has a number of its own");

namespace {

// The actions as the settings file's [keys] table names them, and as the screens say them.
struct PlayKeyName {
    // Compared exactly by playKeyNamed, so a new spelling here leaves the old one unrecognised.
    const char* name;
    const char* words;
};
// Indexed by the action's number, so the rows must stand in PlayKey's order. A row left out at the
// end would still compile and leave null pointers.
const PlayKeyName playKeyNames[playKeyCount] = {
    {"forward", "Forward"}, {"back", "Back"},         {"left", "Left"}, {"right", "Right"},
    {"jump", "Jump"},       {"sprint", "Sprint"},     {"fire", "Fire"}, {"pause", "Pause"},
    {"map", "Map"},         {"hide_bar", "Hide the bar"}, {"ghost", "Ghost"}, {"restart", "Restart the level"},
};

struct KeyName {
    int code;
    // Must differ from every other key's name, since keyNamed stops at the lowest code that
    // matches. The keypad's seven is therefore "Keypad 7", while the digit row's is "7".
    const char* name;
};
// Keys with names of their own; letters, digits and F1 to F12 are made below.
const KeyName namedKeys[] = {
    {GLFW_KEY_SPACE, "Space"},
    {GLFW_KEY_APOSTROPHE, "'"},
    {GLFW_KEY_COMMA, ","},
    {GLFW_KEY_MINUS, "-"},
    {GLFW_KEY_PERIOD, "."},
    {GLFW_KEY_SLASH, "/"},
    {GLFW_KEY_SEMICOLON, ";"},
    {GLFW_KEY_EQUAL, "="},
    {GLFW_KEY_LEFT_BRACKET, "["},
    {GLFW_KEY_BACKSLASH, "\\"},
    {GLFW_KEY_RIGHT_BRACKET, "]"},
    {GLFW_KEY_GRAVE_ACCENT, "`"},
    {GLFW_KEY_ESCAPE, "Escape"},
    {GLFW_KEY_ENTER, "Enter"},
    {GLFW_KEY_TAB, "Tab"},
    {GLFW_KEY_BACKSPACE, "Backspace"},
    {GLFW_KEY_INSERT, "Insert"},
    {GLFW_KEY_DELETE, "Delete"},
    {GLFW_KEY_RIGHT, "Right"},
    {GLFW_KEY_LEFT, "Left"},
    {GLFW_KEY_DOWN, "Down"},
    {GLFW_KEY_UP, "Up"},
    {GLFW_KEY_PAGE_UP, "Page Up"},
    {GLFW_KEY_PAGE_DOWN, "Page Down"},
    {GLFW_KEY_HOME, "Home"},
    {GLFW_KEY_END, "End"},
    {GLFW_KEY_CAPS_LOCK, "Caps Lock"},
    {GLFW_KEY_KP_0, "Keypad 0"},
    {GLFW_KEY_KP_1, "Keypad 1"},
    {GLFW_KEY_KP_2, "Keypad 2"},
    {GLFW_KEY_KP_3, "Keypad 3"},
    {GLFW_KEY_KP_4, "Keypad 4"},
    {GLFW_KEY_KP_5, "Keypad 5"},
    {GLFW_KEY_KP_6, "Keypad 6"},
    {GLFW_KEY_KP_7, "Keypad 7"},
    {GLFW_KEY_KP_8, "Keypad 8"},
    {GLFW_KEY_KP_9, "Keypad 9"},
    {GLFW_KEY_KP_DECIMAL, "Keypad ."},
    {GLFW_KEY_KP_DIVIDE, "Keypad /"},
    {GLFW_KEY_KP_MULTIPLY, "Keypad *"},
    {GLFW_KEY_KP_SUBTRACT, "Keypad -"},
    {GLFW_KEY_KP_ADD, "Keypad +"},
    {GLFW_KEY_KP_ENTER, "Keypad Enter"},
    {GLFW_KEY_LEFT_SHIFT, "Left Shift"},
    {GLFW_KEY_LEFT_CONTROL, "Left Ctrl"},
    {GLFW_KEY_LEFT_ALT, "Left Alt"},
    {GLFW_KEY_RIGHT_SHIFT, "Right Shift"},
    {GLFW_KEY_RIGHT_CONTROL, "Right Ctrl"},
    {GLFW_KEY_RIGHT_ALT, "Right Alt"},
    {mouseButtonKey + GLFW_MOUSE_BUTTON_LEFT, "Mouse Left"},
    {mouseButtonKey + GLFW_MOUSE_BUTTON_RIGHT, "Mouse Right"},
    {mouseButtonKey + GLFW_MOUSE_BUTTON_MIDDLE, "Mouse Middle"},
    {mouseButtonKey + GLFW_MOUSE_BUTTON_4, "Mouse 4"},
    {mouseButtonKey + GLFW_MOUSE_BUTTON_5, "Mouse 5"},
};

// Keys no action may take: Escape quits, Enter goes on from an end picture and chooses in the
// menus, F2 to F12 are the tuning bar's (F1 is the bar's own unless the player moves it).
bool keptKey(int code) {
    // The keypad's Enter has a code of its own and must be listed beside the main one.
    return code == GLFW_KEY_ESCAPE || code == GLFW_KEY_ENTER || code == GLFW_KEY_KP_ENTER ||
           (code >= GLFW_KEY_F2 && code <= GLFW_KEY_F12);
}

} // namespace

// The action indexes the table unchecked, so it must be one of the playKeyCount real ones;
// playKeyWords asks the same.
const char* playKeyName(PlayKey action) {
    return playKeyNames[int(action)].name;
}

const char* playKeyWords(PlayKey action) {
    return playKeyNames[int(action)].words;
}

std::string keyName(int code) {
    // GLFW numbers letters, digits and function keys in unbroken runs, so the distance from the
    // first gives the name: GLFW_KEY_A + 3 is "D", GLFW_KEY_F1 + 4 is "F5".
    if (code >= GLFW_KEY_A && code <= GLFW_KEY_Z) return std::string(1, char('A' + code - GLFW_KEY_A));
    if (code >= GLFW_KEY_0 && code <= GLFW_KEY_9) return std::string(1, char('0' + code - GLFW_KEY_0));
    if (code >= GLFW_KEY_F1 && code <= GLFW_KEY_F12) return "F" + std::to_string(code - GLFW_KEY_F1 + 1);
    for (const KeyName& key : namedKeys)
        if (key.code == code) return key.name;
    // A code in no range and no row, such as F13, ends here, and bindKey refuses it for its empty
    // name.
    return "";
}

// Walks the codes from 0 up and compares exactly, so "W" is found and "w" is not. An empty name
// has to be ruled out first: keyName answers empty for nameless codes, and the first of those
// would match.
int keyNamed(const std::string& name) {
    for (int code = 0; code < keyCodeCount; ++code)
        if (!name.empty() && keyName(code) == name) return code;
    return -1;
}

// Writes `action` only on a match; after false it holds what the caller had put there.
bool playKeyNamed(const std::string& name, PlayKey& action) {
    for (int i = 0; i < playKeyCount; ++i)
        if (name == playKeyNames[i].name) {
            action = PlayKey(i);
            return true;
        }
    return false;
}

std::string bindKey(KeyBindings& keys, PlayKey action, int code) {
    // Taken first because the refusals below begin with it.
    const std::string name = keyName(code);
    if (name.empty()) return "That key has no name the game knows; choose another";
    if (keptKey(code)) return name + " is kept for " + (code >= GLFW_KEY_F2 ? "the tuning bar" : code == GLFW_KEY_ESCAPE ? "quitting" : "going on") + "; choose another";
    // The action's own slot is passed over, so giving it the key it already has succeeds. With
    // Forward on W, asking for W as Back's key is refused with Forward named, and nothing is
    // written.
    for (int other = 0; other < playKeyCount; ++other)
        if (other != int(action) && keys.key[other] == code)
            return name + " is already " + playKeyNames[other].words + "'s key; choose another";
    keys[action] = code;
    return "";
}

} // namespace brelt
