// Game state: a World's start values and a new game's, the projection matrix, the number texts and the GL error texts.
#include "support/TestSupport.h"

#include "app/App.h"
#include "gameplay/Gameplay.h"
#include "render/Render.h"
#include "ui/Ui.h"

#include <gtest/gtest.h>

using namespace brelt;
using testing_support::testWorld;

TEST(GameState, ProjectionMatrixIsTheStandardPerspective) {
    EXPECT_NEAR(graphicsState().projectionMatrix[0][0], 1.2990381f, 1e-6);
    EXPECT_NEAR(graphicsState().projectionMatrix[1][1], 1.7320508f, 1e-6);
    EXPECT_NEAR(graphicsState().projectionMatrix[2][2], -1.0002f, 1e-6);
    EXPECT_FLOAT_EQ(graphicsState().projectionMatrix[2][3], -1.0f);
    EXPECT_NEAR(graphicsState().projectionMatrix[3][2], -0.020002f, 1e-7);
    int zeros = 0;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) zeros += graphicsState().projectionMatrix[c][r] == 0.0f;
    EXPECT_EQ(zeros, 11);
}

// The start values of a World as a fresh process has them (no earlier test can have changed them),
// and the same values again once a game has changed them and a new game has begun: the World made
// afresh and the bar set up again.
TEST(GameState, StartValuesInAFreshProcessAndAfterANewGame) {
    const std::string expected =
        "deltaTime=0\nangles=0,0\nmoveSpeed=10\nflags=00001\npush=000\n"
        "viewProjection=11\nbreathingVolume=0.5\nfootstepTimer=0.4\nfootstepInterval=0.4\nshotTimer=0.5\n"
        "shotEnemy=-2\npicture=01000Bilinear|Linear\nrows=\n";
    const auto fresh = testing_support::run(std::string(BRELT_PROBE) + " start-values");
    EXPECT_EQ(fresh.exitCode, 0);
    EXPECT_EQ(fresh.output, expected);

    testing_support::glContext();
    World& world = testWorld();
    world.game.phase = GamePhase::Lost;
    world.game.lossCause = LossCause::Fall;
    world.pace.sprinting = world.rules.showDebugInfo = true;
    world.rules.darknessMoving = false;
    world.pace.moveSpeed = sprintSpeed;
    world.pace.shotTimer = world.pace.footstepTimer = 0.0f;
    world.horizontalAngle = 1.0f;
    world.physics.pushSeconds = 0.1f;
    world.physics.pushVelocity = glm::vec3(2.0f, 0.0f, 3.0f);
    world.shotEnemy = 3;
    FrameActions keys;
    keys.toggles.f4 = keys.toggles.f5 = keys.toggles.f7 = keys.toggles.f9 = true;
    updateTuningBar(keys);
    EXPECT_NE(testing_support::describePlayValues(), expected);
    renewWorld(world, nullptr);
    setUpTuningBar("");
    deleteTuningBars();
    releaseTuningBarLibrary();
    EXPECT_EQ(testing_support::describePlayValues(), expected);
    releaseWorld(world);
}

TEST(GameState, NumberTexts) {
    const struct {
        double value;
        const char* text;
    } reals[] = {{60.0, "60.000000"}, {1.0 / 60.0, "0.016667"}, {-12.5, "-12.500000"}, {0.0, "0.000000"}};
    for (const auto& c : reals) EXPECT_EQ(formatReal(c.value), c.text);
    EXPECT_EQ(formatInt(10), "10");
    EXPECT_EQ(formatInt(-3), "-3");
    EXPECT_EQ(formatReal(1.0 / 0.0), "inf");
}

TEST(GameState, GlErrorMessages) {
    const struct {
        GLenum code;
        const char* text;
    } cases[] = {{GL_INVALID_ENUM, "GL: enum argument out of range."},
                 {GL_INVALID_VALUE, "GL: Numeric argument out of range."},
                 {GL_INVALID_OPERATION, "GL: Operation illegal in current state."},
                 {GL_OUT_OF_MEMORY, "GL: Not enough memory left to execute command."},
                 {GL_INVALID_FRAMEBUFFER_OPERATION, "GL: Framebuffer object is not complete."},
                 {GL_STACK_OVERFLOW, "GL: Unknown error."},
                 {GL_STACK_UNDERFLOW, "GL: Unknown error."}};
    for (const auto& c : cases) EXPECT_STREQ(glErrorMessage(c.code), c.text) << c.code;
}
