// The window's keys, mouse and buttons turned into one frame's actions (FrameActions): the only
// place that reads the player's devices.
#include "app/App.h"

#include <GLFW/glfw3.h>
#include <algorithm>
#include <cmath>
#include <utility>

namespace brelt {

namespace {

constexpr double centreX = screenWidth / 2.0, centreY = screenHeight / 2.0;
// Radians the view turns per pixel of pointer motion.
constexpr float mouseSensitivity = 0.005f;

// Presses seen as events since the last frame, so that a press shorter than a frame is not lost:
// at a few frames per second (or while the first frames compile their shaders) press and release
// may both fall between two frames. Key repeats are not presses.
struct Presses {
    bool escape = false, leftButton = false, enter = false, tab = false, pause = false, focusLost = false;
    FunctionKeys functionKeys;
};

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
    // Where the pointer was put back (window coordinates); none before the first frame.
    bool pointerPlaced = false;
    double pointerX = 0.0, pointerY = 0.0;
};
ControlsRecord controls;

void onKey(GLFWwindow*, int key, int, int action, int) {
    noteKeyEvent(key, action);
}

void onFocus(GLFWwindow*, int focused) {
    if (!focused) controls.presses.focusLost = true;
}

void onMouseButton(GLFWwindow*, int button, int action, int) {
    if (button == GLFW_MOUSE_BUTTON_LEFT && action == GLFW_PRESS) controls.presses.leftButton = true;
}

bool held(GLFWwindow* window, int key) {
    return glfwGetKey(window, key) == GLFW_PRESS;
}

// -1, 0 or 1 for a pair of opposite keys.
float axis(GLFWwindow* window, int negative, int positive) {
    return float(held(window, positive)) - float(held(window, negative));
}

} // namespace

FrameActions padActions(const GLFWgamepadstate& pad, const GLFWgamepadstate& before, double frameSeconds) {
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

glm::vec2 mouseTurn(double dx, double dy) {
    const float perPixel = mouseSensitivity * settings.mouseSensitivity;
    return {perPixel * float(-dx), perPixel * float(settings.invertLook ? dy : -dy)};
}

void noteKeyEvent(int glfwKey, int action) {
    if (action != GLFW_PRESS) return;
    static const std::pair<int, bool FunctionKeys::*> functionKeys[] = {
        {GLFW_KEY_F1, &FunctionKeys::f1}, {GLFW_KEY_F2, &FunctionKeys::f2}, {GLFW_KEY_F3, &FunctionKeys::f3},   {GLFW_KEY_F4, &FunctionKeys::f4},
        {GLFW_KEY_F5, &FunctionKeys::f5}, {GLFW_KEY_F7, &FunctionKeys::f7},   {GLFW_KEY_F8, &FunctionKeys::f8},
        {GLFW_KEY_F9, &FunctionKeys::f9}, {GLFW_KEY_F10, &FunctionKeys::f10}, {GLFW_KEY_F11, &FunctionKeys::f11}};
    for (const auto& [key, member] : functionKeys)
        if (key == glfwKey) controls.presses.functionKeys.*member = true;
    if (glfwKey == GLFW_KEY_ESCAPE) controls.presses.escape = true;
    if (glfwKey == GLFW_KEY_ENTER || glfwKey == GLFW_KEY_KP_ENTER) controls.presses.enter = true;
    if (glfwKey == GLFW_KEY_TAB) controls.presses.tab = true;
    if (glfwKey == GLFW_KEY_P) controls.presses.pause = true;
}

void startControls(GLFWwindow* window) {
    controls = ControlsRecord{};
    glfwSetKeyCallback(window, onKey);
    glfwSetMouseButtonCallback(window, onMouseButton);
    glfwSetWindowFocusCallback(window, onFocus);
}

void forgetPointer() {
    controls.pointerPlaced = false;
}

FrameActions readControls(GLFWwindow* window) {
    FrameActions actions;
    // Only the pointer's motion since the game last put it turns the view. Where it happens to be
    // before that (anywhere on a screen larger than the window) means nothing, and a move the
    // window system refused (a window without focus) is measured from where the pointer stayed.
    // A paused game lets the pointer go: it neither turns the view nor is put back.
    if (game.phase != GamePhase::Paused) {
        double x = 0.0, y = 0.0;
        glfwGetCursorPos(window, &x, &y);
        const double dx = controls.pointerPlaced ? x - controls.pointerX : 0.0;
        const double dy = controls.pointerPlaced ? y - controls.pointerY : 0.0;
        cursorX = centreX + dx;
        cursorY = centreY + dy;
        actions.turn = mouseTurn(dx, dy);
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
    actions.moveForward = axis(window, GLFW_KEY_S, GLFW_KEY_W);
    actions.moveRight = axis(window, GLFW_KEY_A, GLFW_KEY_D);
    actions.jump = held(window, GLFW_KEY_SPACE);
    const Presses presses = std::exchange(controls.presses, Presses{});
    actions.fire = presses.leftButton || glfwGetMouseButton(window, GLFW_MOUSE_BUTTON_LEFT) == GLFW_PRESS;
    actions.sprint = held(window, GLFW_KEY_LEFT_SHIFT);
    actions.toggles = presses.functionKeys;
    actions.quit = presses.escape || held(window, GLFW_KEY_ESCAPE);
    actions.playAgain = presses.enter;
    actions.map = presses.tab;
    actions.pause = presses.pause;
    // The window system may take the focus away and give it back at once (as a window is mapped):
    // only a window still without it has lost it.
    actions.focusLost = presses.focusLost && !glfwGetWindowAttrib(window, GLFW_FOCUSED);
    actions.click = presses.leftButton;

    // The first pad GLFW knows a mapping for, whichever it is this frame (pads come and go).
    GLFWgamepadstate pad{};
    for (int joystick = GLFW_JOYSTICK_1; joystick <= GLFW_JOYSTICK_LAST; ++joystick)
        if (glfwJoystickIsGamepad(joystick) && glfwGetGamepadState(joystick, &pad)) break;
    // A pad's actions while paused are only its pause and its play-again: the stick does not turn.
    FrameActions fromPad = padActions(pad, controls.lastPad, deltaTime);
    if (game.phase == GamePhase::Paused) fromPad.turn = glm::vec2(0.0f);
    addActions(actions, fromPad);
    controls.lastPad = pad;
    return actions;
}

} // namespace brelt
