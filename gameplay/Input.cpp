// Mouse look, the movement keys driving the character controller, and the pick ray.
#include "gameplay/Gameplay.h"
#include "state/State.h"
#include "scene/Scene.h"

#include <BulletDynamics/Character/btKinematicCharacterController.h>
#include <btBulletDynamicsCommon.h>
#include <GLFW/glfw3.h>
#include <cmath>
#include <utility>

namespace brelt {

namespace {
constexpr double centreX = screenWidth / 2.0, centreY = screenHeight / 2.0;
constexpr float mouseSensitivity = 0.005f;
constexpr float pitchLimit = 1.4f;
const btVector3 idleVelocity(0.0f, -0.01f, 0.0f);

void stepController(const btVector3& velocity, float dt) {
    btKinematicCharacterController* c = player->controller;
    c->setVelocityForTimeInterval(velocity, dt);
    c->preStep(physics.dynamicsWorld);
    c->playerStep(physics.dynamicsWorld, dt);
}
} // namespace

void mouseLookAt(double x, double y) {
    cursorX = x;
    cursorY = y;
    horizontalAngle += mouseSensitivity * (float(centreX) - float(cursorX));
    verticalAngle += mouseSensitivity * (float(centreY) - float(cursorY));
    if (double(verticalAngle) > 1.4) verticalAngle = pitchLimit;
    else if (double(verticalAngle) < -1.4) verticalAngle = -pitchLimit;

    const double h = horizontalAngle, v = verticalAngle;
    const glm::vec3 direction(float(std::cos(v) * std::sin(h)), float(std::sin(v)),
                              float(std::cos(v) * std::cos(h)));
    const glm::vec3 right(float(std::sin(h - quarterTurn)), 0.0f, float(std::cos(h - quarterTurn)));
    player->viewDirection = direction;
    player->upVector = glm::cross(right, direction);
}

void mouseLook(GLFWwindow* window) {
    // The cursor is kept at the window's centre, which stands for the frame's centre whatever the
    // window's size.
    int width = screenWidth, height = screenHeight;
    glfwGetWindowSize(window, &width, &height);
    const double windowCentreX = width / 2.0, windowCentreY = height / 2.0;
    double x = 0.0, y = 0.0;
    glfwGetCursorPos(window, &x, &y);
    mouseLookAt(x - windowCentreX + centreX, y - windowCentreY + centreY);
    glfwSetCursorPos(window, windowCentreX, windowCentreY);
}

MovementKeys readMovementKeys(GLFWwindow* window) {
    MovementKeys keys;
    keys.w = glfwGetKey(window, GLFW_KEY_W) == GLFW_PRESS;
    keys.a = glfwGetKey(window, GLFW_KEY_A) == GLFW_PRESS;
    keys.s = glfwGetKey(window, GLFW_KEY_S) == GLFW_PRESS;
    keys.d = glfwGetKey(window, GLFW_KEY_D) == GLFW_PRESS;
    keys.space = glfwGetKey(window, GLFW_KEY_SPACE) == GLFW_PRESS;
    return keys;
}

bool anyMovementKeyDown(GLFWwindow* window) {
    return readMovementKeys(window).any();
}

glm::vec3 keyVelocity(char key) {
    const float s = moveSpeed;
    const glm::vec3 dir = player->viewDirection;
    const glm::vec3 right = glm::cross(dir, player->upVector);
    switch (key) {
    case 'W': return glm::vec3(dir.x * s, 0.0f * s, dir.z * s);
    case 'S': return glm::vec3(-dir.x * s, dir.y * s, -dir.z * s);
    case 'A': return -right * s;
    case 'D': return right * s;
    default: return glm::vec3(0.0f);
    }
}

void applyMovementKeys(const MovementKeys& keys) {
    const float dt = float(deltaTime);
    // Each pressed key makes a full controller step of its own.
    const std::pair<bool, char> steps[] = {{keys.w, 'W'}, {keys.s, 'S'}, {keys.a, 'A'}, {keys.d, 'D'}};
    for (const auto& [pressed, key] : steps) {
        if (!pressed) continue;
        const glm::vec3 v = keyVelocity(key);
        stepController(btVector3(v.x, v.y, v.z), dt);
    }
    if (keys.space) scene::playerJump();
}

void applyMovementKeys(GLFWwindow* window) {
    applyMovementKeys(readMovementKeys(window));
}

void idleStep() {
    stepController(idleVelocity, float(deltaTime));
}

} // namespace brelt
