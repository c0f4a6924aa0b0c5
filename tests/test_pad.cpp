// The gamepad's table: hand-made pad states (no pad needed) and the frame's actions they give,
// with the sticks' resting middle, the sensitivity and invert settings, presses that act once,
// and the pad's actions added to the keyboard's.
#include "app/App.h"
#include "app/Controls.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

using namespace brelt;

namespace {

// A pad at rest: sticks in the middle, triggers released (-1), no button down.
GLFWgamepadstate restingPad() {
    GLFWgamepadstate pad{};
    pad.axes[GLFW_GAMEPAD_AXIS_LEFT_TRIGGER] = pad.axes[GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER] = -1.0f;
    return pad;
}

GLFWgamepadstate with(GLFWgamepadstate pad, int axis, float value) {
    pad.axes[axis] = value;
    return pad;
}

GLFWgamepadstate pressing(GLFWgamepadstate pad, int button) {
    pad.buttons[button] = GLFW_PRESS;
    return pad;
}

} // namespace

TEST(Pad, TheTableOfStatesAndActions) {
    const SettingsRecord settings;
    const GLFWgamepadstate rest = restingPad();
    const double frame = 1.0 / 60.0;
    const float fullTurn = 2.5f / 60.0f; // the right stick all the way, one frame
    const struct {
        const char* what;
        GLFWgamepadstate pad, before;
        float forward, right;
        glm::vec2 turn;
        bool jump, fire, sprint, playAgain, pause;
    } cases[] = {
        {"at rest", rest, rest, 0, 0, {0, 0}, false, false, false, false, false},
        {"left stick inside its rest", with(rest, GLFW_GAMEPAD_AXIS_LEFT_Y, -0.1f), rest, 0, 0, {0, 0}, false, false, false, false, false},
        {"left stick half up", with(rest, GLFW_GAMEPAD_AXIS_LEFT_Y, -0.575f), rest, 0.5f, 0, {0, 0}, false, false, false, false, false},
        {"left stick right", with(rest, GLFW_GAMEPAD_AXIS_LEFT_X, 1.0f), rest, 0, 1.0f, {0, 0}, false, false, false, false, false},
        {"left stick down", with(rest, GLFW_GAMEPAD_AXIS_LEFT_Y, 1.0f), rest, -1.0f, 0, {0, 0}, false, false, false, false, false},
        {"right stick right", with(rest, GLFW_GAMEPAD_AXIS_RIGHT_X, 1.0f), rest, 0, 0, {-fullTurn, 0}, false, false, false, false, false},
        {"right stick up", with(rest, GLFW_GAMEPAD_AXIS_RIGHT_Y, -1.0f), rest, 0, 0, {0, fullTurn}, false, false, false, false, false},
        {"right trigger pulled", with(rest, GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER, 0.8f), rest, 0, 0, {0, 0}, false, true, false, false, false},
        {"right trigger touched", with(rest, GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER, -0.5f), rest, 0, 0, {0, 0}, false, false, false, false, false},
        {"left trigger pulled", with(rest, GLFW_GAMEPAD_AXIS_LEFT_TRIGGER, 1.0f), rest, 0, 0, {0, 0}, false, false, true, false, false},
        {"left stick pressed", pressing(rest, GLFW_GAMEPAD_BUTTON_LEFT_THUMB), rest, 0, 0, {0, 0}, false, false, true, false, false},
        {"A pressed", pressing(rest, GLFW_GAMEPAD_BUTTON_A), rest, 0, 0, {0, 0}, true, false, false, true, false},
        {"A held", pressing(rest, GLFW_GAMEPAD_BUTTON_A), pressing(rest, GLFW_GAMEPAD_BUTTON_A), 0, 0, {0, 0}, true, false, false, false, false},
        {"Start pressed", pressing(rest, GLFW_GAMEPAD_BUTTON_START), rest, 0, 0, {0, 0}, false, false, false, false, true},
        {"Start held", pressing(rest, GLFW_GAMEPAD_BUTTON_START), pressing(rest, GLFW_GAMEPAD_BUTTON_START), 0, 0, {0, 0}, false, false, false, false, false},
        {"B, X, Y do nothing", pressing(pressing(pressing(rest, GLFW_GAMEPAD_BUTTON_B), GLFW_GAMEPAD_BUTTON_X), GLFW_GAMEPAD_BUTTON_Y), rest,
         0, 0, {0, 0}, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        const FrameActions a = padActions(c.pad, c.before, frame, settings);
        EXPECT_NEAR(a.moveForward, c.forward, 1e-5) << c.what;
        EXPECT_NEAR(a.moveRight, c.right, 1e-5) << c.what;
        EXPECT_NEAR(a.turn.x, c.turn.x, 1e-6) << c.what;
        EXPECT_NEAR(a.turn.y, c.turn.y, 1e-6) << c.what;
        EXPECT_EQ(a.jump, c.jump) << c.what;
        EXPECT_EQ(a.fire, c.fire) << c.what;
        EXPECT_EQ(a.sprint, c.sprint) << c.what;
        EXPECT_EQ(a.playAgain, c.playAgain) << c.what;
        EXPECT_EQ(a.pause, c.pause) << c.what;
        EXPECT_FALSE(a.quit || a.map || a.click) << c.what;
    }
}

// The view turns as far each second at any frame rate, twice as far at sensitivity 2, and the
// other way up with invert_look.
TEST(Pad, TheLookFollowsTheSettingsAndNotTheFrameRate) {
    const GLFWgamepadstate stick = with(with(restingPad(), GLFW_GAMEPAD_AXIS_RIGHT_X, 1.0f), GLFW_GAMEPAD_AXIS_RIGHT_Y, -1.0f);
    SettingsRecord settings;
    const glm::vec2 slow = padActions(stick, restingPad(), 1.0 / 30.0, settings).turn;
    const glm::vec2 fast = padActions(stick, restingPad(), 1.0 / 120.0, settings).turn;
    EXPECT_NEAR(slow.x, 4.0f * fast.x, 1e-6);
    EXPECT_NEAR(slow.y, 4.0f * fast.y, 1e-6);
    settings.mouseSensitivity = 2.0f;
    EXPECT_NEAR(padActions(stick, restingPad(), 1.0 / 30.0, settings).turn.x, 2.0f * slow.x, 1e-6);
    settings.invertLook = true;
    EXPECT_NEAR(padActions(stick, restingPad(), 1.0 / 30.0, settings).turn.y, -2.0f * slow.y, 1e-6);
}

// Keyboard and pad at once: the axes add up to no more than a whole step, an action asked by
// either is taken.
TEST(Pad, ItsActionsAddToTheKeyboards) {
    FrameActions keys;
    keys.moveForward = 1.0f;
    keys.quit = true;
    FrameActions pad;
    pad.moveForward = 0.5f;
    pad.moveRight = -0.25f;
    pad.turn = glm::vec2(0.1f, 0.0f);
    pad.fire = true;
    addActions(keys, pad);
    EXPECT_EQ(keys.moveForward, 1.0f);
    EXPECT_EQ(keys.moveRight, -0.25f);
    EXPECT_EQ(keys.turn, glm::vec2(0.1f, 0.0f));
    EXPECT_TRUE(keys.fire && keys.quit);
    EXPECT_FALSE(keys.jump);
}
