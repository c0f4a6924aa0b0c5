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

// Where mouse look last put the pointer, in window coordinates (none before the first frame).
struct PointerPlace {
    bool placed = false;
    double x = 0.0, y = 0.0;
};
PointerPlace pointer;

void stepController(const btVector3& velocity, float dt) {
    btKinematicCharacterController* c = level.player->controller;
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
    level.player->viewDirection = direction;
    level.player->upVector = glm::cross(right, direction);
}

void mouseLook(GLFWwindow* window) {
    // Only the pointer's motion since the game last put it turns the view. Where it happens to be
    // before that (anywhere on a screen larger than the window) means nothing, and a move the
    // window system refused (a window without focus) is measured from where the pointer stayed.
    double x = 0.0, y = 0.0;
    glfwGetCursorPos(window, &x, &y);
    const double dx = pointer.placed ? x - pointer.x : 0.0, dy = pointer.placed ? y - pointer.y : 0.0;
    mouseLookAt(centreX + dx, centreY + dy);
    // Back to the window's centre, so that the pointer never reaches an edge.
    int width = screenWidth, height = screenHeight;
    glfwGetWindowSize(window, &width, &height);
    glfwSetCursorPos(window, width / 2.0, height / 2.0);
    glfwGetCursorPos(window, &pointer.x, &pointer.y);
    pointer.placed = true;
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
    const glm::vec3 dir = level.player->viewDirection;
    const glm::vec3 right = glm::cross(dir, level.player->upVector);
    switch (key) {
    case 'W': return glm::vec3(dir.x * s, 0.0f * s, dir.z * s);
    case 'S': return glm::vec3(-dir.x * s, dir.y * s, -dir.z * s);
    case 'A': return -right * s;
    case 'D': return right * s;
    default: return glm::vec3(0.0f);
    }
}

glm::vec3 movementVelocity(const MovementKeys& keys) {
    const std::pair<bool, char> held[] = {{keys.w, 'W'}, {keys.s, 'S'}, {keys.a, 'A'}, {keys.d, 'D'}};
    glm::vec3 sum(0.0f);
    for (const auto& [pressed, key] : held)
        if (pressed) sum += keyVelocity(key);
    // Two keys at once (forward and sideways) go no faster than one: the sum is held to the
    // walking or sprinting speed, whatever its direction.
    const float length = glm::length(sum);
    if (length > moveSpeed) sum *= moveSpeed / length;
    return sum;
}

void applyMovementKeys(const MovementKeys& keys) {
    if (keys.w || keys.a || keys.s || keys.d) {
        const glm::vec3 v = movementVelocity(keys);
        stepController(btVector3(v.x, v.y, v.z), float(deltaTime));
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
