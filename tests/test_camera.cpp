// Camera and mouse look: view and up vectors, the pitch limit, the pick ray, the flashlight.
#include "support/TestSupport.h"

#include "app/App.h"
#include "gameplay/Gameplay.h"
#include "render/Render.h"
#include "scene/Scene.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

using namespace brelt;

namespace {
struct LoosePlayer {
    LoosePlayer() {
        horizontalAngle = verticalAngle = 0.0f;
        level.player = new scene::Player(1, 2, 3);
    }
    ~LoosePlayer() {
        delete level.player;
        level.player = nullptr;
        horizontalAngle = verticalAngle = 0.0f;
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
    turnView({0.0f, 0.0f});
    expectVec(level.player->viewDirection, {0, 0, 1}, 1e-6f);
    expectVec(level.player->upVector, {0, 0.9999997f, 0}, 1e-5f);
    // Mouse to the right turns right (yaw decreases); up raises the view.
    turnView(mouseTurn(100.0, -50.0));
    EXPECT_NEAR(horizontalAngle, -0.5f, 1e-6);
    EXPECT_NEAR(verticalAngle, 0.25f, 1e-6);
    EXPECT_NEAR(glm::length(level.player->viewDirection), 1.0f, 1e-5);
    EXPECT_NEAR(glm::dot(level.player->viewDirection, level.player->upVector), 0.0f, 1e-3);
}

TEST(Camera, PitchStaysWithinLimits) {
    LoosePlayer p;
    for (double dy : {-100000.0, -100.0, 100000.0, 3000.0, -434.0}) {
        turnView(mouseTurn(0.0, dy));
        EXPECT_LE(verticalAngle, 1.4f);
        EXPECT_GE(verticalAngle, -1.4f);
    }
    turnView(mouseTurn(0.0, -100000.0));
    EXPECT_FLOAT_EQ(verticalAngle, 1.4f);
    EXPECT_NEAR(level.player->viewDirection.y, std::sin(1.4), 1e-6);
}

TEST(Camera, PickRayRunsAlongTheView) {
    LoosePlayer p;
    turnView(mouseTurn(100.0, -50.0));
    const Ray ray = computePickRay(cameraView(), graphics.projectionMatrix);
    expectVec(ray.direction, level.player->viewDirection, 1e-4f);
    expectVec(ray.origin, level.player->position + 0.01f * level.player->viewDirection, 1e-3f);
    EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-6);
}

TEST(Camera, ViewPutsTheEyeAtTheOriginLookingDownMinusZ) {
    LoosePlayer p;
    turnView({0.0f, 0.0f});
    // The eye maps to the origin of view space, and the view direction to -z.
    const glm::vec4 eye = cameraView() * glm::vec4(level.player->position, 1.0f);
    expectVec(glm::vec3(eye), {0, 0, 0}, 1e-5f);
    const glm::vec4 ahead = cameraView() * glm::vec4(level.player->position + level.player->viewDirection, 1.0f);
    expectVec(glm::vec3(ahead), {0, 0, -1}, 1e-5f);
}
