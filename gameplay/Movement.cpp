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

void stepController(World& world, btVector3 velocity, float dt) {
    btKinematicCharacterController* c = world.level.player->controller();
    // A creature's touch pushes the player back for a moment, whatever the keys ask.
    if (world.physics.pushSeconds > 0.0f) {
        const float share = std::min(dt, world.physics.pushSeconds) / std::max(dt, 1e-6f);
        const glm::vec3 push = world.physics.pushVelocity * share;
        velocity += btVector3(push.x, 0.0f, push.z);
        world.physics.pushSeconds = std::max(0.0f, world.physics.pushSeconds - dt);
    }
    c->setVelocityForTimeInterval(velocity, dt);
    c->preStep(world.physics.dynamicsWorld);
    c->playerStep(world.physics.dynamicsWorld, dt);
}

} // namespace

void turnView(World& world, glm::vec2 turn) {
    world.horizontalAngle += turn.x;
    world.verticalAngle += turn.y;
    if (double(world.verticalAngle) > 1.4) world.verticalAngle = pitchLimit;
    else if (double(world.verticalAngle) < -1.4) world.verticalAngle = -pitchLimit;
    const double h = world.horizontalAngle, v = world.verticalAngle;
    const glm::vec3 direction(float(std::cos(v) * std::sin(h)), float(std::sin(v)),
                              float(std::cos(v) * std::cos(h)));
    const glm::vec3 right(float(std::sin(h - quarterTurn)), 0.0f, float(std::cos(h - quarterTurn)));
    world.level.player->viewDirection = direction;
    world.level.player->upVector = glm::cross(right, direction);
}

glm::vec3 wayVelocity(const World& world, MoveWay way) {
    const float s = world.pace.moveSpeed;
    const glm::vec3 dir = world.level.player->viewDirection;
    const glm::vec3 right = glm::cross(dir, world.level.player->upVector);
    switch (way) {
    case MoveWay::Forward: return glm::vec3(dir.x * s, 0.0f * s, dir.z * s);
    case MoveWay::Back: return glm::vec3(-dir.x * s, dir.y * s, -dir.z * s);
    case MoveWay::Left: return -right * s;
    case MoveWay::Right: return right * s;
    }
    return glm::vec3(0.0f);
}

glm::vec3 movementVelocity(const World& world, const FrameActions& actions) {
    const float forward = std::clamp(actions.moveForward, -1.0f, 1.0f);
    const float right = std::clamp(actions.moveRight, -1.0f, 1.0f);
    const glm::vec3 sum =
        (forward > 0.0f ? forward * wayVelocity(world, MoveWay::Forward) : -forward * wayVelocity(world, MoveWay::Back)) +
        (right > 0.0f ? right * wayVelocity(world, MoveWay::Right) : -right * wayVelocity(world, MoveWay::Left));
    // Forward and sideways at once go no faster than forward alone: the sum is held to the walking
    // or sprinting speed, whatever its direction, and a part of an axis to that part of it.
    const float limit = world.pace.moveSpeed * std::min(1.0f, std::hypot(forward, right));
    const float length = glm::length(sum);
    return length > limit ? sum * (limit / length) : sum;
}

void applyMovement(World& world, const FrameActions& actions) {
    if (actions.moveForward != 0.0f || actions.moveRight != 0.0f) {
        const glm::vec3 v = movementVelocity(world, actions);
        stepController(world, btVector3(v.x, v.y, v.z), float(world.deltaTime));
    }
    if (actions.jump) scene::playerJump(*world.level.player);
}

void idleStep(World& world) {
    stepController(world, idleVelocity, float(world.deltaTime));
}

void applySprint(World& world, bool held) {
    world.pace.moveSpeed = held ? sprintSpeed : walkSpeed;
    world.pace.footstepInterval = held ? sprintFootstepInterval : walkFootstepInterval;
    world.pace.breathingVolume = held ? sprintBreathingVolume : walkBreathingVolume;
    world.pace.sprinting = held;
}

} // namespace brelt
