// The player: the camera and the capsule moved by a kinematic character controller.
#include "scene/Scene.h"
#include "state/State.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>
#include <btBulletDynamicsCommon.h>
#include <algorithm>
#include <memory>

namespace brelt::scene {

CharacterParts::CharacterParts() = default;
CharacterParts::~CharacterParts() = default;

Player::Player(float x, float y, float z, btDiscreteDynamicsWorld* world)
    : SceneObject(glm::mat4(1.0f)), position(x, y, z), viewDirection(0.0f), upVector(0.0f, 1.0f, 0.0f),
      health(playerStartHealth), safePosition(position) {
    btTransform start;
    start.setIdentity();
    start.setOrigin(btVector3(x, y, z));
    parts.shape = std::make_unique<btCapsuleShape>(capsuleRadius, capsuleHeight);
    parts.ghostObject = std::make_unique<btPairCachingGhostObject>();
    btPairCachingGhostObject* ghost = parts.ghostObject.get();
    ghost->setWorldTransform(start);
    ghost->setCollisionShape(parts.shape.get());
    // The debug view leaves out the player's own capsule: seen from the eye inside it, its
    // outline only crosses the screen.
    ghost->setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT | btCollisionObject::CF_DISABLE_VISUALIZE_OBJECT);
    ghost->setFriction(1.0f);
    // The controller's up is a vector here (y); its constructor turns the ghost object from
    // its own default up, so the capsule is set upright again afterwards.
    parts.controller = std::make_unique<btKinematicCharacterController>(ghost, parts.shape.get(), playerStepHeight,
                                                                        btVector3(0, 1, 0));
    ghost->setWorldTransform(start);
    parts.controller->setMaxJumpHeight(jumpHeight);
    parts.controller->setJumpSpeed(jumpSpeed);
    attach(world);
}

Player::~Player() = default;

void Player::update(double) {
    const btVector3& origin = parts.ghostObject->getWorldTransform().getOrigin();
    position = glm::vec3(origin.x(), origin.y(), origin.z());
}

void Player::attach(btDiscreteDynamicsWorld* world) {
    if (!world) return;
    world->addCollisionObject(parts.ghostObject.get(), btBroadphaseProxy::CharacterFilter,
                              btBroadphaseProxy::StaticFilter | btBroadphaseProxy::DefaultFilter);
    world->addCharacter(parts.controller.get());
}

void Player::detach(btDiscreteDynamicsWorld* world) {
    if (!world) return;
    world->removeCharacter(parts.controller.get());
    world->removeCollisionObject(parts.ghostObject.get());
}

void Player::setHealth(int value) {
    health = value;
}

float fixedRayFraction(const LevelRecord& level, const btVector3& from, const btVector3& to) {
    btCollisionWorld::ClosestRayResultCallback ray(from, to);
    btTransform start, end;
    start.setIdentity();
    end.setIdentity();
    start.setOrigin(from);
    end.setOrigin(to);
    for (const btCollisionObject* body : level.fixedBodies) {
        if (ray.m_closestHitFraction == 0) break;
        btCollisionWorld::rayTestSingle(start, end, const_cast<btCollisionObject*>(body), body->getCollisionShape(),
                                        body->getWorldTransform(), ray);
    }
    return ray.hasHit() ? float(ray.m_closestHitFraction) : 1.0f;
}

btVector3 clearOfWalls(const LevelRecord& level, const btVector3& from, const btVector3& to, float coreRadius) {
    // The controller treats each wall face as a surface it may be pushed across by enemies or
    // slide across at a corner, and a body pressed hard enough goes through one. A ray from the
    // safe place to the new one catches every crossing of a face by the centre (from either
    // side, whatever the frame's length); a swept sphere besides keeps the centre `coreRadius`
    // from the face, while a wall the body merely leans on stays out of its reach. (A sweep that
    // starts already touching a face does not see it; the ray does.) Both look at the fixed bodies
    // alone, as the world's tests with a fixed-only filter would.
    constexpr float backOff = 0.05f;
    if (from.distance2(to) <= 1e-10f) return to;
    btScalar fraction = fixedRayFraction(level, from, to);
    const btSphereShape core(coreRadius);
    btTransform start, end;
    start.setIdentity();
    end.setIdentity();
    start.setOrigin(from);
    end.setOrigin(to);
    btCollisionWorld::ClosestConvexResultCallback sweep(from, to);
    const btScalar allowedPenetration = 0; // as the world's sweep test allows by default
    for (const btCollisionObject* body : level.fixedBodies) {
        if (sweep.m_closestHitFraction == 0) break;
        btCollisionWorld::objectQuerySingle(&core, start, end, const_cast<btCollisionObject*>(body), body->getCollisionShape(),
                                            body->getWorldTransform(), sweep, allowedPenetration);
    }
    if (sweep.hasHit()) fraction = std::min(fraction, sweep.m_closestHitFraction);
    if (fraction >= 1) return to;
    return from.lerp(to, std::max(btScalar(0), fraction - backOff / from.distance(to)));
}

void keepPlayerOutOfWalls(const LevelRecord& level, Player& player) {
    // The core is the capsule but for its outer tenth: pushed by enemies, no part of the capsule
    // goes further into a wall than that, while one that only leans on a wall stays clear of it.
    constexpr float coreRadius = capsuleRadius - deepestIntoWall;
    const btVector3 from(player.safePosition.x, player.safePosition.y, player.safePosition.z);
    const btVector3 to = player.ghostObject()->getWorldTransform().getOrigin();
    const btVector3 kept = clearOfWalls(level, from, to, coreRadius);
    if (kept != to) player.controller()->warp(kept);
    player.update(0.0);
    player.safePosition = player.position;
}

bool playerOnGround(const Player* player) {
    return player && player->controller() && player->controller()->onGround();
}

void playerJump(Player& player) {
    // The controller no longer checks the ground itself: a jump in the air is refused here.
    if (playerOnGround(&player)) player.controller()->jump();
}

} // namespace brelt::scene
