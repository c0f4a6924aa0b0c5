// Enemies: upright cylinder bodies that step towards a near player, drawn as a figure with
// a turning sphere above it.
#include "scene/Scene.h"
#include "state/State.h"
#include "content/Content.h"

#include <btBulletDynamicsCommon.h>
#include <glm/gtc/matrix_transform.hpp>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>

namespace brelt::scene {

namespace {
// How far a staggering creature reels back at most.
constexpr float staggerReelRadians = 0.3f;
} // namespace

Enemy::Enemy(SharedGeometry figure, SharedGeometry eyes, SharedGeometry sphere, int enemyNumber, glm::vec3 at,
             btDiscreteDynamicsWorld* world)
    : SceneObject(glm::mat4(1.0f)), speed(enemySpeed), number(enemyNumber) {
    bodyMesh = new Mesh(std::move(figure), modelMatrix);
    eyesMesh = new Mesh(std::move(eyes), modelMatrix);
    sphereMesh = new Mesh(std::move(sphere), modelMatrix);

    btTransform start;
    start.setIdentity();
    start.setOrigin(btVector3(at.x, at.y, at.z));
    parts.shape = std::make_unique<btCylinderShape>(btVector3(enemyHalfWidth, enemyHalfHeight, enemyHalfWidth));
    btVector3 inertia(0, 0, 0);
    parts.shape->calculateLocalInertia(1.0f, inertia);
    parts.motionState = std::make_unique<btDefaultMotionState>(start);
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, parts.motionState.get(), parts.shape.get(), inertia);
    parts.body = std::make_unique<btRigidBody>(info);
    btRigidBody* b = parts.body.get();
    safeOrigin = start.getOrigin();
    // Upright always: the chase turns nothing, and a push cannot tip the figure over.
    b->setAngularFactor(btVector3(0, 0, 0));
    // A body thrown fast (two enemies pressed into each other part at speed) is swept from step
    // to step, so it cannot pass through a wall in one step.
    b->setCcdMotionThreshold(0.5f);
    b->setCcdSweptSphereRadius(1.0f);
    attach(world);
    b->setCollisionFlags(b->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    b->setUserPointer(reinterpret_cast<void*>(std::intptr_t(number)));
}

Enemy::~Enemy() {
    // The body has left its world already (detach); the parts free it.
    delete bodyMesh;
    delete eyesMesh;
    delete sphereMesh;
    bodyMesh = eyesMesh = sphereMesh = nullptr;
}

void Enemy::update(double) {}

glm::vec3 Enemy::centre() const {
    const btVector3 o = parts.body->getWorldTransform().getOrigin();
    return glm::vec3(o.x(), o.y(), o.z());
}

void Enemy::knockBack(glm::vec3 away, float seconds) {
    knockAway = away;
    staggerSeconds = staggerLength = seconds;
    pressSeconds = 0.0;
}

void Enemy::move(double frameTime, glm::vec3 p) {
    btRigidBody* body = parts.body.get();
    const btVector3 o = body->getWorldTransform().getOrigin();
    const float distance = pointDistance(p, glm::vec3(o.x(), o.y(), o.z()));
    if (o.y() < enemyLostY) {
        // Fallen out of the level: it would fall on for ever.
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->forceActivationState(DISABLE_SIMULATION);
        return;
    }
    if (staggerSeconds > 0.0f) {
        // Knocked back: it slides a step away at first, then stands until the stagger is over.
        const bool sliding = staggerLength - staggerSeconds < enemyKnockBackSeconds;
        const glm::vec3 slide = sliding ? knockAway * (enemyKnockBackDistance / enemyKnockBackSeconds) : glm::vec3(0.0f);
        body->activate();
        body->setLinearVelocity(btVector3(slide.x, body->getLinearVelocity().y(), slide.z));
        staggerSeconds = std::max(0.0f, staggerSeconds - float(frameTime));
    } else if (distance < enemyChaseRange) {
        body->activate();
        // Walk along the horizontal line towards the player at `speed`, as a velocity: the
        // physics step then stops the body at walls and at the player instead of shifting it into
        // them, whatever the frame time. It keeps its vertical velocity (falling stays falling).
        const float dx = p.x - o.x(), dz = p.z - o.z();
        const float horizontal = float(std::sqrt(double(dx * dx + dz * dz)));
        if (horizontal > 0.0f) facing = float(std::atan2(double(dx), double(dz)));
        const btVector3 velocity = body->getLinearVelocity();
        float vx = 0.0f, vz = 0.0f;
        if (horizontal > 0.0f) {
            vx = dx / horizontal * speed;
            vz = dz / horizontal * speed;
        }
        body->setLinearVelocity(btVector3(vx, velocity.y(), vz));
    }
    syncMeshes(body, frameTime);
}

void keepEnemiesOutOfWalls(const LevelRecord& level) {
    constexpr float coreRadius = enemyHalfWidth / 2; // half the body's radius
    for (Enemy* enemy : level.enemies) {
        btRigidBody* body = enemy->body();
        const btVector3 to = body->getWorldTransform().getOrigin();
        const btVector3 kept = clearOfWalls(level, enemy->safeOrigin, to, coreRadius);
        if (kept != to) {
            btTransform back = body->getWorldTransform();
            back.setOrigin(kept);
            body->setWorldTransform(back);
            body->getMotionState()->setWorldTransform(back);
            body->setLinearVelocity(btVector3(0, body->getLinearVelocity().y(), 0));
        }
        enemy->safeOrigin = kept;
    }
}

bool isEnemyBody(const btCollisionObject* object) {
    return (object->getCollisionFlags() & btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK) &&
           object->getCollisionShape()->getShapeType() == CYLINDER_SHAPE_PROXYTYPE;
}

void Enemy::attach(btDiscreteDynamicsWorld* world) {
    parts.attach(world);
}

void Enemy::detach(btDiscreteDynamicsWorld* world) {
    parts.detach(world);
}

void Enemy::startFalling(glm::vec3 from) {
    standingMatrix = bodyMesh->modelMatrix;
    const glm::vec3 at(standingMatrix[3]);
    glm::vec3 away(at.x - from.x, 0.0f, at.z - from.z);
    if (!(glm::length(away) > 1e-4f)) away = glm::vec3(0.0f, 0.0f, 1.0f);
    // Turning about this axis tips the figure's top away from the shot.
    fallAxis = glm::cross(glm::vec3(0.0f, 1.0f, 0.0f), glm::normalize(away));
    fallingSeconds = 0.0f;
}

bool Enemy::fall(double frameTime) {
    fallingSeconds += float(frameTime);
    const float t = fallen();
    // Over its foot, slowly at first as a body topples.
    const float angle = t * t * float(M_PI / 2);
    const glm::vec3 foot = glm::vec3(standingMatrix[3]) - glm::vec3(0.0f, enemyHalfHeight, 0.0f);
    const glm::mat4 tip = glm::translate(glm::mat4(1.0f), foot) * glm::rotate(glm::mat4(1.0f), angle, fallAxis) *
                          glm::translate(glm::mat4(1.0f), -foot);
    bodyMesh->modelMatrix = tip * standingMatrix;
    eyesMesh->modelMatrix = bodyMesh->modelMatrix;
    sphereMesh->modelMatrix = tip * glm::translate(standingMatrix, glm::vec3(0.0f, 3.0f, 0.0f));
    return fallingSeconds < fallSeconds;
}

float Enemy::fallen() const {
    return std::min(fallingSeconds / fallSeconds, 1.0f);
}

void Enemy::syncMeshes(btRigidBody* rigidBody, double frameTime) {
    btTransform transform;
    rigidBody->getMotionState()->getWorldTransform(transform);
    glm::mat4 m(1.0f);
    transform.getOpenGLMatrix(&m[0][0]);
    // The body never turns; the figure and its eyes look along its heading.
    m = glm::rotate(m, facing, glm::vec3(0.0f, 1.0f, 0.0f));
    if (staggerSeconds > 0.0f && staggerLength > 0.0f) {
        // Staggering, it reels back from the player and rights itself again.
        const float reel = staggerReelRadians * std::sin(float(M_PI) * staggerSeconds / staggerLength);
        const glm::vec3 foot = glm::vec3(m[3]) - glm::vec3(0.0f, enemyHalfHeight, 0.0f);
        m = glm::translate(glm::mat4(1.0f), foot) *
            glm::rotate(glm::mat4(1.0f), reel, glm::cross(glm::vec3(0.0f, 1.0f, 0.0f), knockAway)) *
            glm::translate(glm::mat4(1.0f), -foot) * m;
    }
    bodyMesh->modelMatrix = m;
    eyesMesh->modelMatrix = m;
    const float angle = float(frameTime) * 90.0f * 0.017453292f;
    glm::mat4 sphere = glm::translate(m, glm::vec3(0.0f, 3.0f, 0.0f));
    sphere = glm::rotate(sphere, angle, glm::normalize(glm::vec3(0.0f, 20.0f, 0.0f)));
    sphereMesh->modelMatrix = sphere;
}

} // namespace brelt::scene
