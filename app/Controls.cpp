// The window's keys, mouse and buttons turned into one frame's actions (FrameActions): the only
// place that reads the player's devices.
#include "app/App.h"
#include "app/Controls.h"
#include "ui/Ui.h"

#include <GLFW/glfw3.h>
#include <algorithm>
#include <bitset>
#include <cmath>
#include <utility>

namespace brelt {

namespace {

// Radians the view turns per pixel of pointer motion.
constexpr float mouseSensitivity = 0.005f;

// Presses seen as events since the last frame, so that a press shorter than a frame is not lost:
// at a few frames per second (or while the first frames compile their shaders) press and release
// may both fall between two frames. Key repeats are not presses.
struct Presses {
    bool escape = false, leftButton = false, enter = false, focusLost = false;
    FunctionKeys functionKeys;
    std::bitset<keyCodeCount> pressed; // every key and mouse button, by the number bindings give it
    MenuPresses menu;
};

// The keys that move through a menu.
struct MenuKey {
    int key;
    int MenuPresses::*move;
};
const MenuKey menuKeys[] = {
    {GLFW_KEY_UP, &MenuPresses::up},          {GLFW_KEY_DOWN, &MenuPresses::down},
    {GLFW_KEY_LEFT, &MenuPresses::left},      {GLFW_KEY_RIGHT, &MenuPresses::right},
    {GLFW_KEY_ENTER, &MenuPresses::choose},   {GLFW_KEY_KP_ENTER, &MenuPresses::choose},
    {GLFW_KEY_ESCAPE, &MenuPresses::back},    {GLFW_KEY_BACKSPACE, &MenuPresses::erase},
};
// The pad's buttons that move through a menu, acting on a press.
const MenuKey padMenuButtons[] = {
    {GLFW_GAMEPAD_BUTTON_DPAD_UP, &MenuPresses::up},       {GLFW_GAMEPAD_BUTTON_DPAD_DOWN, &MenuPresses::down},
    {GLFW_GAMEPAD_BUTTON_DPAD_LEFT, &MenuPresses::left},   {GLFW_GAMEPAD_BUTTON_DPAD_RIGHT, &MenuPresses::right},
    {GLFW_GAMEPAD_BUTTON_A, &MenuPresses::choose},         {GLFW_GAMEPAD_BUTTON_B, &MenuPresses::back},
};
// The left stick moves through a menu once it is pushed past this, and again after it came back.
constexpr float stickMenuStep = 0.5f;

// A pad's sticks and triggers: a stick within this of the middle is at rest, and the rest of its
// travel counts from there; a trigger is pulled beyond the middle of its travel (-1 to 1).
constexpr float stickRest = 0.15f, triggerPulled = 0.0f;
// The right stick pushed all the way turns the view this many radians a second (times the
// sensitivity setting).
constexpr float padTurnSpeed = 2.5f;

// The pad's buttons that act, held or pressed (a press acts in one frame only).
struct PadButton {
    int button;
    bool FrameActions::*action;
    bool pressOnly;
};
const PadButton padButtons[] = {
    {GLFW_GAMEPAD_BUTTON_A, &FrameActions::jump, false},
    {GLFW_GAMEPAD_BUTTON_A, &FrameActions::playAgain, true},
    {GLFW_GAMEPAD_BUTTON_LEFT_THUMB, &FrameActions::sprint, false},
    {GLFW_GAMEPAD_BUTTON_START, &FrameActions::pause, true},
};
// The pad's triggers that act while pulled.
struct PadTrigger {
    int axis;
    bool FrameActions::*action;
};
const PadTrigger padTriggers[] = {
    {GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER, &FrameActions::fire},
    {GLFW_GAMEPAD_AXIS_LEFT_TRIGGER, &FrameActions::sprint},
};

// A stick's axis with its resting middle taken out: 0 there, -1 to 1 beyond.
float stickAxis(float value) {
    const float travel = std::fabs(value);
    if (!(travel > stickRest)) return 0.0f;
    return std::copysign(std::min(1.0f, (travel - stickRest) / (1.0f - stickRest)), value);
}

// What the window reported since the last frame, and where mouse look last put the pointer.
struct ControlsRecord {
    Presses presses;
    GLFWgamepadstate lastPad{}; // the pad as the last frame saw it (all released: none)
    bool menuPointerSeen = false;
    double lastMenuPointerX = 0.0, lastMenuPointerY = 0.0; // in the window
    int lastWindowWidth = 0, lastWindowHeight = 0;
    // Where the pointer was put back (window coordinates); none before the first frame.
    bool pointerPlaced = false;
    double pointerX = 0.0, pointerY = 0.0;
};
ControlsRecord controls;

void onKey(GLFWwindow*, int key, int, int action, int) {
    noteKeyEvent(key, action);
}

void onChar(GLFWwindow*, unsigned int codepoint) {
    if (codepoint >= 0x20 && codepoint <= 0x7e) controls.presses.menu.typed += char(codepoint);
}

void onFocus(GLFWwindow*, int focused) {
    if (!focused) controls.presses.focusLost = true;
}

void onMouseButton(GLFWwindow*, int button, int action, int) {
    if (action != GLFW_PRESS || button < 0 || mouseButtonKey + button >= keyCodeCount) return;
    if (button == GLFW_MOUSE_BUTTON_LEFT) {
        controls.presses.leftButton = true;
        controls.presses.menu.click = true;
    }
    controls.presses.pressed.set(size_t(mouseButtonKey + button));
    if (controls.presses.menu.key < 0) controls.presses.menu.key = mouseButtonKey + button;
}

// A key or mouse button held now, by the number bindings give it.
bool held(GLFWwindow* window, int key) {
    if (key >= mouseButtonKey) return glfwGetMouseButton(window, key - mouseButtonKey) == GLFW_PRESS;
    return key >= 0 && glfwGetKey(window, key) == GLFW_PRESS;
}

// -1, 0 or 1 for a pair of opposite actions.
float axis(GLFWwindow* window, const KeyBindings& keys, PlayKey negative, PlayKey positive) {
    return float(held(window, keys[positive])) - float(held(window, keys[negative]));
}

} // namespace

void padMenuPresses(const GLFWgamepadstate& pad, const GLFWgamepadstate& before, MenuPresses& menu) {
    for (const MenuKey& b : padMenuButtons)
        if (pad.buttons[b.key] == GLFW_PRESS && before.buttons[b.key] != GLFW_PRESS) ++(menu.*b.move);
    const auto pushed = [](float now, float then, float sign) { return sign * now > stickMenuStep && !(sign * then > stickMenuStep); };
    const float y = pad.axes[GLFW_GAMEPAD_AXIS_LEFT_Y], yBefore = before.axes[GLFW_GAMEPAD_AXIS_LEFT_Y];
    const float x = pad.axes[GLFW_GAMEPAD_AXIS_LEFT_X], xBefore = before.axes[GLFW_GAMEPAD_AXIS_LEFT_X];
    if (pushed(y, yBefore, -1.0f)) ++menu.up; // up is -1
    if (pushed(y, yBefore, 1.0f)) ++menu.down;
    if (pushed(x, xBefore, -1.0f)) ++menu.left;
    if (pushed(x, xBefore, 1.0f)) ++menu.right;
}

namespace {

} // namespace

FrameActions padActions(const GLFWgamepadstate& pad, const GLFWgamepadstate& before, double frameSeconds,
                        const SettingsRecord& settings) {
    FrameActions actions;
    actions.moveRight = stickAxis(pad.axes[GLFW_GAMEPAD_AXIS_LEFT_X]);
    actions.moveForward = -stickAxis(pad.axes[GLFW_GAMEPAD_AXIS_LEFT_Y]); // up is -1
    const float turn = padTurnSpeed * settings.mouseSensitivity * float(frameSeconds);
    const float up = -stickAxis(pad.axes[GLFW_GAMEPAD_AXIS_RIGHT_Y]);
    actions.turn = glm::vec2(-stickAxis(pad.axes[GLFW_GAMEPAD_AXIS_RIGHT_X]) * turn,
                             (settings.invertLook ? -up : up) * turn);
    for (const PadButton& b : padButtons)
        if (pad.buttons[b.button] == GLFW_PRESS && (!b.pressOnly || before.buttons[b.button] != GLFW_PRESS))
            actions.*b.action = true;
    for (const PadTrigger& t : padTriggers)
        if (pad.axes[t.axis] > triggerPulled) actions.*t.action = true;
    return actions;
}

void addActions(FrameActions& into, const FrameActions& more) {
    into.moveForward = std::clamp(into.moveForward + more.moveForward, -1.0f, 1.0f);
    into.moveRight = std::clamp(into.moveRight + more.moveRight, -1.0f, 1.0f);
    into.turn += more.turn;
    for (bool FrameActions::*flag : {&FrameActions::jump, &FrameActions::fire, &FrameActions::sprint, &FrameActions::quit,
                                     &FrameActions::playAgain, &FrameActions::map, &FrameActions::pause,
                                     &FrameActions::focusLost, &FrameActions::click})
        into.*flag = into.*flag || more.*flag;
}

glm::vec2 mouseTurn(double dx, double dy, const SettingsRecord& settings) {
    const float perPixel = mouseSensitivity * settings.mouseSensitivity;
    return {perPixel * float(-dx), perPixel * float(settings.invertLook ? dy : -dy)};
}

void noteKeyEvent(int glfwKey, int action) {
    if (glfwKey < 0 || glfwKey >= keyCodeCount) return;
    // An arrow held moves through a menu as the system repeats it; nothing else repeats.
    if (action == GLFW_REPEAT && glfwKey >= GLFW_KEY_RIGHT && glfwKey <= GLFW_KEY_UP)
        for (const MenuKey& key : menuKeys)
            if (key.key == glfwKey) ++(controls.presses.menu.*key.move);
    if (action != GLFW_PRESS) return;
    // F1 hides the bar unless the player gave that to another key: it is read by its binding.
    static const std::pair<int, bool FunctionKeys::*> functionKeys[] = {
        {GLFW_KEY_F2, &FunctionKeys::f2}, {GLFW_KEY_F3, &FunctionKeys::f3},   {GLFW_KEY_F4, &FunctionKeys::f4},
        {GLFW_KEY_F5, &FunctionKeys::f5}, {GLFW_KEY_F7, &FunctionKeys::f7},   {GLFW_KEY_F8, &FunctionKeys::f8},
        {GLFW_KEY_F9, &FunctionKeys::f9}, {GLFW_KEY_F10, &FunctionKeys::f10}, {GLFW_KEY_F11, &FunctionKeys::f11}};
    for (const auto& [key, member] : functionKeys)
        if (key == glfwKey) controls.presses.functionKeys.*member = true;
    if (glfwKey == GLFW_KEY_ESCAPE) controls.presses.escape = true;
    if (glfwKey == GLFW_KEY_ENTER || glfwKey == GLFW_KEY_KP_ENTER) controls.presses.enter = true;
    controls.presses.pressed.set(size_t(glfwKey));
    MenuPresses& menu = controls.presses.menu;
    if (menu.key < 0) menu.key = glfwKey;
    for (const MenuKey& key : menuKeys)
        if (key.key == glfwKey) ++(menu.*key.move);
    if (glfwKey == GLFW_KEY_P || glfwKey == GLFW_KEY_SPACE) ++menu.stopOrGo;
    if (glfwKey >= GLFW_KEY_0 && glfwKey <= GLFW_KEY_9) menu.digits += char('0' + glfwKey - GLFW_KEY_0);
    if (glfwKey >= GLFW_KEY_KP_0 && glfwKey <= GLFW_KEY_KP_9) menu.digits += char('0' + glfwKey - GLFW_KEY_KP_0);
}

void startControls(GLFWwindow* window) {
    controls = ControlsRecord{};
    glfwSetKeyCallback(window, onKey);
    glfwSetCharCallback(window, onChar);
    glfwSetMouseButtonCallback(window, onMouseButton);
    glfwSetWindowFocusCallback(window, onFocus);
}

bool givenUpWhileWaiting(GLFWwindow* window, double seconds) {
    glfwWaitEventsTimeout(seconds);
    return std::exchange(controls.presses.escape, false) || glfwWindowShouldClose(window);
}

void forgetPointer() {
    controls.pointerPlaced = false;
}

FrameActions readControls(GLFWwindow* window, const World& world, const SettingsRecord& settings, MenuPresses* menu) {
    FrameActions actions;
    // Only the pointer's motion since the game last put it turns the view. Where it happens to be
    // before that (anywhere on a screen larger than the window) means nothing, and a move the
    // window system refused (a window without focus) is measured from where the pointer stayed.
    // A paused game lets the pointer go: it neither turns the view nor is put back.
    if (world.game.phase != GamePhase::Paused) {
        double x = 0.0, y = 0.0;
        glfwGetCursorPos(window, &x, &y);
        const double dx = controls.pointerPlaced ? x - controls.pointerX : 0.0;
        const double dy = controls.pointerPlaced ? y - controls.pointerY : 0.0;
        actions.turn = mouseTurn(dx, dy, settings);
        controls.pointerX = x;
        controls.pointerY = y;
        controls.pointerPlaced = true;
        // Back to the window's centre once it has gone a quarter of the way to an edge, so that it
        // never reaches one. Only then: a motion that comes between reading the pointer and
        // putting it back is lost, so the fewer such moments the better.
        int width = screenWidth, height = screenHeight;
        glfwGetWindowSize(window, &width, &height);
        if (std::fabs(x - width / 2.0) > width / 4.0 || std::fabs(y - height / 2.0) > height / 4.0) {
            glfwSetCursorPos(window, width / 2.0, height / 2.0);
            glfwGetCursorPos(window, &controls.pointerX, &controls.pointerY);
        }
    }

    glfwPollEvents();
    const KeyBindings& keys = settings.keys;
    actions.moveForward = axis(window, keys, PlayKey::Back, PlayKey::Forward);
    actions.moveRight = axis(window, keys, PlayKey::Left, PlayKey::Right);
    actions.jump = held(window, keys[PlayKey::Jump]);
    Presses presses = std::exchange(controls.presses, Presses{});
    const auto pressed = [&](PlayKey action) { return keys[action] >= 0 && presses.pressed.test(size_t(keys[action])); };
    actions.fire = pressed(PlayKey::Fire) || held(window, keys[PlayKey::Fire]);
    actions.sprint = held(window, keys[PlayKey::Sprint]);
    actions.toggles = presses.functionKeys;
    actions.toggles.f1 = pressed(PlayKey::HideBar);
    // A press, not a key held: Escape that went back from a menu screen must not quit in the next frame.
    actions.quit = presses.escape;
    actions.playAgain = presses.enter;
    actions.map = pressed(PlayKey::Map);
    if (mapShown()) {
        // The large map moves with the arrows and zooms with Page Up and Page Down, each unless
        // the player gave it to an action of play.
        const auto free = [&](int glfwKey) {
            return std::find(std::begin(keys.key), std::end(keys.key), glfwKey) == std::end(keys.key);
        };
        const MenuPresses& arrows = presses.menu;
        actions.mapMove = glm::ivec2((free(GLFW_KEY_RIGHT) ? arrows.right : 0) - (free(GLFW_KEY_LEFT) ? arrows.left : 0),
                                     (free(GLFW_KEY_DOWN) ? arrows.down : 0) - (free(GLFW_KEY_UP) ? arrows.up : 0));
        actions.mapZoom = (free(GLFW_KEY_PAGE_UP) && presses.pressed.test(GLFW_KEY_PAGE_UP) ? 1 : 0) -
                          (free(GLFW_KEY_PAGE_DOWN) && presses.pressed.test(GLFW_KEY_PAGE_DOWN) ? 1 : 0);
    }
    actions.pause = pressed(PlayKey::Pause);
    actions.ghost = pressed(PlayKey::Ghost);
    actions.restart = pressed(PlayKey::Restart);
    // The window system may take the focus away and give it back at once (as a window is mapped):
    // only a window still without it has lost it.
    actions.focusLost = presses.focusLost && !glfwGetWindowAttrib(window, GLFW_FOCUSED);
    actions.click = presses.leftButton;

    // The first pad GLFW knows a mapping for, whichever it is this frame (pads come and go).
    GLFWgamepadstate pad{};
    for (int joystick = GLFW_JOYSTICK_1; joystick <= GLFW_JOYSTICK_LAST; ++joystick)
        if (glfwJoystickIsGamepad(joystick) && glfwGetGamepadState(joystick, &pad)) break;
    // A pad's actions while paused are only its pause and its play-again: the stick does not turn.
    FrameActions fromPad = padActions(pad, controls.lastPad, world.deltaTime, settings);
    if (world.game.phase == GamePhase::Paused) fromPad.turn = glm::vec2(0.0f);
    addActions(actions, fromPad);
    if (menu) {
        *menu = std::move(presses.menu);
        padMenuPresses(pad, controls.lastPad, *menu);
        // The pointer over the menus as they are laid out: the window's pixels (its framebuffer's,
        // which a scaled desktop makes more than the window's own) at the layout's scale.
        double x = 0.0, y = 0.0;
        glfwGetCursorPos(window, &x, &y);
        int width = screenWidth, height = screenHeight, pixelWidth = screenWidth, pixelHeight = screenHeight;
        glfwGetWindowSize(window, &width, &height);
        glfwGetFramebufferSize(window, &pixelWidth, &pixelHeight);
        const double toLayout = double(pixelWidth) / double(std::max(1, width)) / double(ui::layoutScaleFor(pixelWidth, pixelHeight));
        menu->pointerX = float(x * toLayout);
        menu->pointerY = float(y * toLayout);
        // Where the pointer happens to rest when a menu opens chooses nothing; moved, it does.
        // Measured in the window: a window made larger or smaller under a resting pointer is no move.
        menu->pointerMoved = controls.menuPointerSeen && width == controls.lastWindowWidth &&
                             height == controls.lastWindowHeight &&
                             (x != controls.lastMenuPointerX || y != controls.lastMenuPointerY);
        controls.menuPointerSeen = true;
        controls.lastWindowWidth = width;
        controls.lastWindowHeight = height;
        controls.lastMenuPointerX = x;
        controls.lastMenuPointerY = y;
    }
    controls.lastPad = pad;
    return actions;
}

} // namespace brelt
