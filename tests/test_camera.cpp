// Camera and mouse look: view and up vectors, the pitch limit, the pick ray, the flashlight.
#include "support/TestSupport.h"

#include "app/App.h"
#include "app/Controls.h"
#include "gameplay/Gameplay.h"
#include "render/Render.h"
#include "scene/Scene.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

using namespace brelt;
using testing_support::testWorld;

namespace {
// Installs a bare player in the shared test world with both view angles at zero, without loading a
// level. The destructor deletes that player, clears the pointer and zeroes the angles again, so a
// later test finds neither a dangling player nor a leftover turn.
struct LoosePlayer {
    LoosePlayer() {
        testWorld().horizontalAngle = testWorld().verticalAngle = 0.0f;
        testWorld().level.player = new scene::Player(1, 2, 3);
    }
    ~LoosePlayer() {
        delete testWorld().level.player;
        testWorld().level.player = nullptr;
        testWorld().horizontalAngle = testWorld().verticalAngle = 0.0f;
    }
};
void expectVec(glm::vec3 a, glm::vec3 b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}
} // namespace

TEST(Camera, MouseLookFromTheCentre) {
    LoosePlayer p;
    turnView(testWorld(), {0.0f, 0.0f});
    expectVec(testWorld().level.player->viewDirection, {0, 0, 1}, 1e-6f);
    expectVec(testWorld().level.player->upVector, {0, 0.9999997f, 0}, 1e-5f);
    // Mouse to the right turns right (yaw decreases); up raises the view.
    turnView(testWorld(), mouseTurn(100.0, -50.0, SettingsRecord{}));
    // The first turn added nothing, so these angles show the default scale of 0.005 radians per
    // mouse count: 100 gives -0.5, and -50 gives +0.25.
    EXPECT_NEAR(testWorld().horizontalAngle, -0.5f, 1e-6);
    EXPECT_NEAR(testWorld().verticalAngle, 0.25f, 1e-6);
    EXPECT_NEAR(glm::length(testWorld().level.player->viewDirection), 1.0f, 1e-5);
    EXPECT_NEAR(glm::dot(testWorld().level.player->viewDirection, testWorld().level.player->upVector), 0.0f, 1e-3);
}

TEST(Camera, PitchStaysWithinLimits) {
    LoosePlayer p;
    // The pitch carries over from step to step. The big moves push it against one limit, -100
    // pushes further at the upper one and 3000 at the lower one. At 0.005 radians per count, -434
    // then lifts it by 2.17, from -1.4 to 0.77, back inside the range.
    for (double dy : {-100000.0, -100.0, 100000.0, 3000.0, -434.0}) {
        turnView(testWorld(), mouseTurn(0.0, dy, SettingsRecord{}));
        EXPECT_LE(testWorld().verticalAngle, 1.4f);
        EXPECT_GE(testWorld().verticalAngle, -1.4f);
    }
    turnView(testWorld(), mouseTurn(0.0, -100000.0, SettingsRecord{}));
    EXPECT_FLOAT_EQ(testWorld().verticalAngle, 1.4f);
    // The view direction has unit length, so its y is the sine of the pitch. The limit of 1.4
    // stays short of straight up, about 1.571.
    EXPECT_NEAR(testWorld().level.player->viewDirection.y, std::sin(1.4), 1e-6);
}

TEST(Camera, PickRayRunsAlongTheView) {
    LoosePlayer p;
    turnView(testWorld(), mouseTurn(100.0, -50.0, SettingsRecord{}));
    const Ray ray = computePickRay(cameraView(*testWorld().level.player), graphicsState().projectionMatrix);
    expectVec(ray.direction, testWorld().level.player->viewDirection, 1e-4f);
    // The ray starts on the near plane, 0.01 ahead of the eye, and not at the eye itself.
    expectVec(ray.origin, testWorld().level.player->position + 0.01f * testWorld().level.player->viewDirection, 1e-3f);
    EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-6);
}

TEST(Camera, ViewPutsTheEyeAtTheOriginLookingDownMinusZ) {
    LoosePlayer p;
    turnView(testWorld(), {0.0f, 0.0f});
    // The eye maps to the origin of view space, and the view direction to -z.
    const glm::vec4 eye = cameraView(*testWorld().level.player) * glm::vec4(testWorld().level.player->position, 1.0f);
    expectVec(glm::vec3(eye), {0, 0, 0}, 1e-5f);
    // The view direction is one unit long, so this point must land exactly one unit down the -z
    // axis.
    const glm::vec4 ahead = cameraView(*testWorld().level.player) * glm::vec4(testWorld().level.player->position + testWorld().level.player->viewDirection, 1.0f);
    expectVec(glm::vec3(ahead), {0, 0, -1}, 1e-5f);
}
