// Enemies: upright cylinder bodies that step towards a near player, drawn as a figure with
// a turning sphere above it.
#include "scene/Scene.h"
#include "state/State.h"
#include "content/Content.h"

#include <btBulletDynamicsCommon.h>
#include <glm/gtc/matrix_transform.hpp>
#include <cmath>
#include <cstdint>
#include <utility>

namespace brelt::scene {

Enemy::Enemy(const glm::mat4& bodyModel, const glm::mat4& sphereModel, const aiMesh* bodySource,
             const aiMesh* sphereSource, ShaderProgram* shaderProgram, int enemyNumber)
    : Enemy(bodyModel, sphereModel, shareGeometry(bodySource, shaderProgram),
            shareGeometry(sphereSource, shaderProgram), shaderProgram, enemyNumber) {}

Enemy::Enemy(const glm::mat4& bodyModel, const glm::mat4& sphereModel, SharedGeometry bodyGeometry,
             SharedGeometry sphereGeometry, ShaderProgram* shaderProgram, int enemyNumber)
    : SceneObject(bodyModel), number(enemyNumber), shader(shaderProgram) {
    bodyMesh = new Mesh(std::move(bodyGeometry), bodyModel, shader);
    sphereMesh = new Mesh(std::move(sphereGeometry), sphereModel, shader);
}

Enemy::~Enemy() {
    // The body has left its world already (detach or removeFromWorld).
    freeBody();
    delete bodyMesh;
    delete sphereMesh;
    bodyMesh = sphereMesh = nullptr;
}

void Enemy::update(double) {}

void Enemy::draw() {
    bodyMesh->draw();
    sphereMesh->draw();
}

void Enemy::setUp(glm::mat4) {
    // The figure's model comes shared from the level loader: no import of its own.
    speed = enemySpeed;
}

void Enemy::createBody(float x, float y, float z, btDiscreteDynamicsWorld* world) {
    btTransform start;
    start.setIdentity();
    start.setOrigin(btVector3(x, y, z));
    btCollisionShape* shape = new btCylinderShape(btVector3(enemyHalfWidth, enemyHalfHeight, enemyHalfWidth));
    btVector3 inertia(0, 0, 0);
    shape->calculateLocalInertia(1.0f, inertia);
    btDefaultMotionState* motionState = new btDefaultMotionState(start);
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, motionState, shape, inertia);
    body = new btRigidBody(info);
    safeOrigin = start.getOrigin();
    // Upright always: the chase turns nothing, and a push cannot tip the figure over.
    body->setAngularFactor(btVector3(0, 0, 0));
    // A body thrown fast (two enemies pressed into each other part at speed) is swept from step
    // to step, so it cannot pass through a wall in one step.
    body->setCcdMotionThreshold(0.5f);
    body->setCcdSweptSphereRadius(1.0f);
    attach(world);
    body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    body->setUserPointer(reinterpret_cast<void*>(std::intptr_t(number)));
}

void Enemy::move(double frameTime, glm::vec3 p) {
    const btVector3 o = body->getWorldTransform().getOrigin();
    const float distance = pointDistance(p, glm::vec3(o.x(), o.y(), o.z()));
    if (distance < enemyChaseRange) {
        body->activate();
        // Walk along the horizontal line towards the player at `speed`, as a velocity: the
        // physics step then stops the body at walls and at the player instead of shifting it into
        // them, whatever the frame time. It keeps its vertical velocity (falling stays falling).
        const float dx = p.x - o.x(), dz = p.z - o.z();
        const float horizontal = float(std::sqrt(double(dx * dx + dz * dz)));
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

void keepEnemiesOutOfWalls() {
    constexpr float coreRadius = enemyHalfWidth / 2; // half the body's radius
    for (Enemy* enemy : level.enemies) {
        btRigidBody* body = enemy->body;
        const btVector3 to = body->getWorldTransform().getOrigin();
        const btVector3 kept = clearOfWalls(enemy->safeOrigin, to, coreRadius);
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

void Enemy::drawBody() {
    bodyMesh->draw();
}

void Enemy::drawSphere() {
    sphereMesh->draw();
}

void Enemy::attach(btDiscreteDynamicsWorld* world) {
    if (body && world) world->addRigidBody(body);
}

void Enemy::detach(btDiscreteDynamicsWorld* world) {
    if (body && world) world->removeRigidBody(body);
}

void Enemy::removeFromWorld(btDiscreteDynamicsWorld* world) {
    detach(world);
    freeBody();
}

void Enemy::freeBody() {
    if (!body) return;
    delete body->getMotionState();
    delete body->getCollisionShape();
    delete body;
    body = nullptr;
}

void Enemy::syncMeshes(btRigidBody* rigidBody, double frameTime) {
    btTransform transform;
    rigidBody->getMotionState()->getWorldTransform(transform);
    glm::mat4 m(1.0f);
    transform.getOpenGLMatrix(&m[0][0]);
    bodyMesh->modelMatrix = m;
    const float angle = float(frameTime) * 90.0f * 0.017453292f;
    glm::mat4 sphere = glm::translate(m, glm::vec3(0.0f, 3.0f, 0.0f));
    sphere = glm::rotate(sphere, angle, glm::normalize(glm::vec3(0.0f, 20.0f, 0.0f)));
    sphereMesh->modelMatrix = sphere;
}

} // namespace brelt::scene
