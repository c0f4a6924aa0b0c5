// Public face of the player's devices: the window's keys, mouse and pads turned into the frame's
// actions by the player's keys, and what a menu takes of them.
#pragma once

#include "state/State.h"

#include <string>

struct GLFWwindow;
struct GLFWgamepadstate;

namespace brelt {

// ---- The player's devices ----
// Listens to the window's key and button events.
void startControls(GLFWwindow* window);
// Waits up to `seconds` for the window's events (while the game is busy between frames); true when
// the player pressed Escape or closed the window meanwhile.
bool givenUpWhileWaiting(GLFWwindow* window, double seconds);
// What the player did towards a menu since the last frame: the arrow keys, Enter, Escape and
// Backspace, the digits and characters typed, the first key or mouse button pressed (a new binding), the pad's
// d-pad, left stick, A and B, and the pointer over the menus as they are laid out (see ui::layoutSize).
struct MenuPresses {
    // How many times each was pressed (an arrow held repeats).
    int up = 0, down = 0, left = 0, right = 0, choose = 0, back = 0, erase = 0;
    std::string digits;
    std::string typed; // the printable characters typed (a name)
    int key = -1;
    int stopOrGo = 0; // P or Space, which pause a replay or let it go on
    bool click = false, pointerMoved = false;
    float pointerX = 0.0f, pointerY = 0.0f;
};
// A pad's presses towards a menu (press by press): the d-pad, the left stick pushed past half its
// travel, A to choose, B to go back.
void padMenuPresses(const GLFWgamepadstate& pad, const GLFWgamepadstate& before, MenuPresses& menu);
// The frame's actions: the pointer's motion since the last frame (the pointer is put back at the
// window's centre; none while the World's game is paused), the events since then (polled here) and
// the keys and button held now, by the player's bindings and sensitivity (the settings); what a
// menu takes of it into `menu`, when given.
FrameActions readControls(GLFWwindow* window, const World& world, const SettingsRecord& settings,
                          MenuPresses* menu = nullptr);
// A gamepad's part of a frame of `frameSeconds` (GLFW's standard mapping): the left stick moves
// (as far as it is pushed), the right stick looks (at the sensitivity setting, inverted with
// invert_look), the right trigger fires, the left trigger or a press of the left stick sprints, A
// jumps and, pressed, plays again on an end picture, Start pauses. `before` is the pad in the
// frame before (a press acts once). A pad at rest gives nothing.
FrameActions padActions(const GLFWgamepadstate& pad, const GLFWgamepadstate& before, double frameSeconds,
                        const SettingsRecord& settings);
// One frame's actions from two devices: the axes added (held within -1 to 1), the turns added,
// an action asked by either taken.
void addActions(FrameActions& into, const FrameActions& more);
// The next pointer position is where mouse look starts again (after a pause let it go).
void forgetPointer();
// A key event as the window reports it (GLFW key and action): presses of Escape, Enter and F2 to
// F11 count for the next frame.
void noteKeyEvent(int glfwKey, int action);
// The view's turn for a pointer motion of (dx, dy) pixels at the settings' sensitivity: to the right
// turns right, up looks up (down with invert_look).
glm::vec2 mouseTurn(double dx, double dy, const SettingsRecord& settings);

} // namespace brelt
