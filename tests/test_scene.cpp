// Scene objects in the real world: the darkness's glide, the enemies' chase and their sphere
// (their removal by a shot is in the rules' tests).
#include "support/TestSupport.h"

#include "app/App.h"
#include "gpu/Gpu.h"
#include "gameplay/Gameplay.h"
#include "scene/Scene.h"

#include <BulletDynamics/Character/btKinematicCharacterController.h>
#include <btBulletDynamicsCommon.h>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

using namespace brelt;
using testing_support::testWorld;
using testing_support::GameFolder;
using testing_support::GameWorld;

namespace {
void expectVec(glm::vec3 a, glm::vec3 b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}
// An enemy made as the level loader makes it, with its body at (x, y, z).
scene::Enemy* makeEnemy(int number, float x, float y, float z) {
    const SharedGeometry sphere = shareGeometry(loadFirstMesh("Brelt/OBJ/sphere.obj"));
    const SharedGeometry figure = shareGeometry(loadFirstMesh("Brelt/OBJ/enemy.obj"));
    const SharedGeometry eyes = shareGeometry(loadFirstMesh("Brelt/OBJ/eyes.obj"));
    testWorld().level.enemies.push_back(new scene::Enemy(figure, eyes, sphere, number, {x, y, z}, testWorld().physics.dynamicsWorld));
    return testWorld().level.enemies.back();
}

glm::vec3 origin(const btRigidBody* body) {
    const btVector3 o = body->getWorldTransform().getOrigin();
    return {o.x(), o.y(), o.z()};
}
} // namespace

TEST(Darkness, GlidesStraightAtThePlayer) {
    GameFolder folder;
    GameWorld world;
    scene::Darkness d(loadFirstMesh("Brelt/OBJ/Darkness.obj"), glm::mat4(1.0f), 1, 2, 3, 8.0f);
    expectVec(glm::vec3(d.modelMatrix[3]), {1, 2, 3});
    EXPECT_FLOAT_EQ(d.modelMatrix[3][3], 1.0f);
    d.move(0.5, {1 + 30, 2 + 40, 3}, 1.0f); // 4 units along (0.6, 0.8, 0), also upwards
    expectVec(d.position, {1 + 2.4f, 2 + 3.2f, 3});
    expectVec(glm::vec3(d.modelMatrix[3]), d.position);
    expectVec(d.target, {31, 42, 3});

    d.speed = 0.0f;
    const glm::vec3 before = d.position;
    d.move(0.5, {100, 0, 0}, 1.0f);
    EXPECT_EQ(d.position, before);

    d.speed = 8.0f;
    d.move(0.5, d.position, 1.0f); // standing on the player: no direction, no step, no NaN
    EXPECT_EQ(d.position, before);
    EXPECT_FALSE(std::isnan(d.modelMatrix[3][0]));
}

// The chase is a velocity towards the player at 6 units per second, so the physics step moves
// the body and stops it at what it meets; only within 25 units.
TEST(Enemy, ChasesWithinRangeAtItsSpeedUprightAtAnyFrameRate) {
    GameFolder folder;
    GameWorld world;
    scene::Enemy* e = makeEnemy(7, 0, 2, 0);
    EXPECT_FLOAT_EQ(e->speed, 6.0f);
    EXPECT_EQ(e->body()->getCollisionShape()->getShapeType(), CYLINDER_SHAPE_PROXYTYPE);
    EXPECT_TRUE(e->body()->getCollisionFlags() & btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(e->body()->getUserPointer()), 7);

    auto velocity = [e] {
        const btVector3 v = e->body()->getLinearVelocity();
        return glm::vec3(v.x(), v.y(), v.z());
    };
    e->body()->setLinearVelocity(btVector3(0, -3, 0)); // falling stays falling
    e->move(0.1, {10, 2, 0});
    expectVec(velocity(), {6, -3, 0});
    e->move(0.1, {6, 2, 8}); // diagonal: still 6 long
    expectVec(velocity(), {3.6f, -3, 4.8f});
    expectVec(origin(e->body()), {0, 2, 0}); // the step moves it, not the chase itself

    // Exactly 25 away: no chase.
    e->body()->setLinearVelocity(btVector3(1, 0, 0));
    e->move(0.1, glm::vec3(0, 2, 25));
    expectVec(velocity(), {1, 0, 0});
    e->move(0.1, glm::vec3(0, 2, 24.99f));
    expectVec(velocity(), {0, 0, 6});

    // A second of chasing covers 6 units at 10 and at 60 frames per second; a push off its
    // centre does not tip it.
    for (const int fps : {10, 60}) {
        btTransform start;
        start.setIdentity();
        start.setOrigin(btVector3(0, 2, 0));
        e->body()->setCenterOfMassTransform(start);
        e->body()->setLinearVelocity(btVector3(0, 0, 0));
        e->body()->applyImpulse(btVector3(0, 0, 0.5f), btVector3(0, 1.5f, 0));
        for (int i = 0; i < fps; ++i) {
            e->move(1.0 / fps, origin(e->body()) + glm::vec3(20, 0, 0));
            stepPhysics(testWorld(), 1.0 / fps);
        }
        EXPECT_NEAR(origin(e->body()).x, 6.0f, 0.15f) << fps;
        EXPECT_NEAR(e->body()->getWorldTransform().getBasis().getColumn(1).y(), 1.0, 1e-6) << fps;
    }
}

TEST(Enemy, SphereFloatsThreeAboveAlongTheBodysUpAndTurns) {
    GameFolder folder;
    GameWorld world;
    scene::Enemy* e = makeEnemy(0, 5, 2, 5);
    // Lying on its side: the body's up is world -x.
    e->body()->getMotionState()->setWorldTransform(
        btTransform(btQuaternion(btVector3(0, 0, 1), float(M_PI / 2)), btVector3(5, 2, 5)));
    e->syncMeshes(e->body(), 1.0 / 60.0);
    expectVec(glm::vec3(e->bodyMesh->modelMatrix[3]), {5, 2, 5});
    expectVec(glm::vec3(e->sphereMesh->modelMatrix[3]), {5 - 3, 2, 5});
    // Relative to the body the sphere is turned by 1.5 degrees about its own y.
    const glm::mat4 relative = glm::inverse(e->bodyMesh->modelMatrix) * e->sphereMesh->modelMatrix;
    EXPECT_NEAR(std::atan2(relative[0][2], relative[0][0]), -glm::radians(1.5f), 1e-4);
    e->syncMeshes(e->body(), 1.0 / 30.0);
    const glm::mat4 twice = glm::inverse(e->bodyMesh->modelMatrix) * e->sphereMesh->modelMatrix;
    EXPECT_NEAR(std::atan2(twice[0][2], twice[0][0]), -glm::radians(3.0f), 1e-4);
}

// A level of a thousand creatures costs little because those far off are at rest: one standing
// far from the player rests of the physics' own accord, and one that fell out of the level no
// longer falls for ever. As the player comes near a resting one wakes and chases as it always
// has: at its speed, straight at the player.
TEST(Enemy, RestingCreaturesWakeAsThePlayerComesNear) {
    GameFolder folder;
    GameWorld world;
    world.loadLevel();
    // In the far corridor of level 1's lower right (row 8), and one fallen far below the floor.
    scene::Enemy* resting = makeEnemy(100, 180.0f, 2.5f, 72.0f);
    scene::Enemy* lost = makeEnemy(101, 180.0f, -90.0f, 72.0f);
    // The world's frames alone, whatever the rules say of the game meanwhile.
    const auto frame = [] {
        testWorld().deltaTime = 1.0 / 60.0;
        updateWorld(testWorld());
    };
    for (int i = 0; i < 60 * 4; ++i) frame();
    EXPECT_FALSE(resting->body()->isActive()) << "at rest far from the player";
    EXPECT_FALSE(lost->body()->isActive()) << "fallen out of the level, it no longer falls";
    const float lostAt = origin(lost->body()).y;
    EXPECT_LT(lostAt, enemyLostY);
    EXPECT_GT(lostAt, enemyLostY - 10.0f) << "stopped as it fell past the level's depth";
    frame();
    EXPECT_EQ(origin(lost->body()).y, lostAt);

    // The player comes within 16 units, in the same corridor: it wakes and chases.
    testWorld().level.player->controller()->warp(btVector3(164.0f, 5.0f, 72.0f));
    testWorld().level.player->safePosition = glm::vec3(164.0f, 5.0f, 72.0f);
    testWorld().level.player->update(0.0);
    const glm::vec3 before = origin(resting->body());
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_TRUE(resting->body()->isActive());
    const glm::vec3 moved = origin(resting->body()) - before;
    EXPECT_LT(moved.x, -2.5f) << "half a second of chasing at 6 units a second, towards the player";
    EXPECT_GT(moved.x, -3.1f);
    EXPECT_NEAR(moved.z, 0.0f, 0.1f);
}
