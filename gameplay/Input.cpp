// The frame's actions acting on the player: the view's turn, the controller's step from the two
// movement axes, the jump and the sprint.
#include "gameplay/Gameplay.h"
#include "state/State.h"
#include "scene/Scene.h"

#include <BulletDynamics/Character/btKinematicCharacterController.h>
#include <btBulletDynamicsCommon.h>
#include <algorithm>
#include <cmath>

namespace brelt {

namespace {

constexpr float pitchLimit = 1.4f;
const btVector3 idleVelocity(0.0f, -0.01f, 0.0f);

void stepController(btVector3 velocity, float dt) {
    btKinematicCharacterController* c = level.player->controller();
    // A creature's touch pushes the player back for a moment, whatever the keys ask.
    if (physics.pushSeconds > 0.0f) {
        const float share = std::min(dt, physics.pushSeconds) / std::max(dt, 1e-6f);
        const glm::vec3 push = physics.pushVelocity * share;
        velocity += btVector3(push.x, 0.0f, push.z);
        physics.pushSeconds = std::max(0.0f, physics.pushSeconds - dt);
    }
    c->setVelocityForTimeInterval(velocity, dt);
    c->preStep(physics.dynamicsWorld);
    c->playerStep(physics.dynamicsWorld, dt);
}

} // namespace

void turnView(glm::vec2 turn) {
    horizontalAngle += turn.x;
    verticalAngle += turn.y;
    if (double(verticalAngle) > 1.4) verticalAngle = pitchLimit;
    else if (double(verticalAngle) < -1.4) verticalAngle = -pitchLimit;
    const double h = horizontalAngle, v = verticalAngle;
    const glm::vec3 direction(float(std::cos(v) * std::sin(h)), float(std::sin(v)),
                              float(std::cos(v) * std::cos(h)));
    const glm::vec3 right(float(std::sin(h - quarterTurn)), 0.0f, float(std::cos(h - quarterTurn)));
    level.player->viewDirection = direction;
    level.player->upVector = glm::cross(right, direction);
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

glm::vec3 movementVelocity(const FrameActions& actions) {
    const float forward = std::clamp(actions.moveForward, -1.0f, 1.0f);
    const float right = std::clamp(actions.moveRight, -1.0f, 1.0f);
    const glm::vec3 sum = (forward > 0.0f ? forward * keyVelocity('W') : -forward * keyVelocity('S')) +
                          (right > 0.0f ? right * keyVelocity('D') : -right * keyVelocity('A'));
    // Forward and sideways at once go no faster than forward alone: the sum is held to the walking
    // or sprinting speed, whatever its direction, and a part of an axis to that part of it.
    const float limit = moveSpeed * std::min(1.0f, std::hypot(forward, right));
    const float length = glm::length(sum);
    return length > limit ? sum * (limit / length) : sum;
}

void applyMovement(const FrameActions& actions) {
    if (actions.moveForward != 0.0f || actions.moveRight != 0.0f) {
        const glm::vec3 v = movementVelocity(actions);
        stepController(btVector3(v.x, v.y, v.z), float(deltaTime));
    }
    if (actions.jump) scene::playerJump();
}

void idleStep() {
    stepController(idleVelocity, float(deltaTime));
}

void applySprint(bool held) {
    moveSpeed = held ? sprintSpeed : walkSpeed;
    footstepInterval = held ? sprintFootstepInterval : walkFootstepInterval;
    breathingVolume = held ? sprintBreathingVolume : walkBreathingVolume;
    sprinting = held;
}

} // namespace brelt
