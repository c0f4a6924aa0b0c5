// Physics world and player: gravity and fixed steps, the free sphere, the capsule on the
// character controller, walking, jumping and walls.
#include "support/TestSupport.h"

#include "app/App.h"
#include "gpu/Gpu.h"
#include "gameplay/Gameplay.h"
#include "scene/Scene.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

using namespace brelt;
using testing_support::testWorld;
using testing_support::GameFolder;
using testing_support::GameWorld;

namespace {

// A world with a flat floor (top at y = 0) and optional walls, and a player standing on it.
struct PlayerOnFloor {
    GameFolder folder;
    GameWorld world;

    explicit PlayerOnFloor(glm::vec3 start, const std::string& extraObj = "") {
        folder.write("floor.obj", testing_support::boxObj(-100, -1, -100, 100, 0, 100, "floor"));
        testWorld().level.floorMeshes = loadMeshes("floor.obj", testWorld().physics.dynamicsWorld, testWorld().level.floorMeshes);
        if (!extraObj.empty()) {
            folder.write("walls.obj", extraObj);
            testWorld().level.wallMeshes = loadMeshes("walls.obj", testWorld().physics.dynamicsWorld, testWorld().level.wallMeshes);
        }
        testWorld().level.player = new scene::Player(start.x, start.y, start.z, testWorld().physics.dynamicsWorld);
        turnView(testWorld(), {0.0f, 0.0f}); // view along +z
    }

    // Frames as the game runs them: movement or idle step, then the world step, then the sync.
    void frames(int count, FrameActions actions = {}, double dt = 1.0 / 60.0) {
        for (int i = 0; i < count; ++i) {
            testWorld().deltaTime = dt;
            if (actions.moves()) applyMovement(testWorld(), actions);
            else idleStep(testWorld());
            stepPhysics(testWorld(), dt);
            testWorld().level.player->update(dt);
        }
    }
};

} // namespace

TEST(Physics, FreeSphereFallsAndRestsOnTheFloor) {
    PlayerOnFloor scene({30, 6, 30});
    EXPECT_FLOAT_EQ(testWorld().physics.sphereBody->getWorldTransform().getOrigin().y(), 50.0f);
    EXPECT_FLOAT_EQ(testWorld().physics.dynamicsWorld->getGravity().y(), -9.81f);
    for (int i = 0; i < 600; ++i) stepPhysics(testWorld(), 1.0 / 60.0);
    EXPECT_NEAR(testWorld().physics.sphereBody->getWorldTransform().getOrigin().y(), 1.0, 0.05);
}

TEST(Physics, LongFrameAdvancesAtMostTenSubSteps) {
    GameFolder folder;
    GameWorld world;
    stepPhysics(testWorld(), 0.5);
    // Free fall for 10/60 s, not 0.5 s.
    EXPECT_NEAR(testWorld().physics.sphereBody->getLinearVelocity().y(), -9.81 * 10.0 / 60.0, 1e-3);
}

TEST(Player, StandsWithTheEyeFiveAboveTheFloor) {
    PlayerOnFloor scene({0, 7, 0});
    EXPECT_EQ(testWorld().level.player->position, glm::vec3(0, 7, 0));
    EXPECT_EQ(testWorld().level.player->health, 10);
    EXPECT_EQ(testWorld().level.player->ghostObject()->getCollisionFlags(),
              int(btCollisionObject::CF_CHARACTER_OBJECT | btCollisionObject::CF_DISABLE_VISUALIZE_OBJECT));
    EXPECT_EQ(testWorld().level.player->ghostObject()->getBroadphaseHandle()->m_collisionFilterGroup, 32);
    EXPECT_EQ(testWorld().level.player->ghostObject()->getBroadphaseHandle()->m_collisionFilterMask, 3);
    scene.frames(180);
    EXPECT_NEAR(testWorld().level.player->position.y, 5.0, 0.1);
    // The capsule stands upright.
    const btVector3 up = testWorld().level.player->ghostObject()->getWorldTransform().getBasis().getColumn(1);
    EXPECT_NEAR(up.y(), 1.0, 1e-4);
    EXPECT_TRUE(scene::playerOnGround(testWorld().level.player));
}

TEST(Player, JumpRisesByTheControllerHeightAndNotAgainInTheAir) {
    PlayerOnFloor scene({0, 5.5, 0});
    scene.frames(120);
    const float ground = testWorld().level.player->position.y;
    FrameActions space;
    space.jump = true;
    float top = ground;
    scene.frames(1, space);
    for (int i = 0; i < 90; ++i) {
        scene.frames(1, i == 10 ? space : FrameActions{}); // a second jump while rising
        top = std::max(top, testWorld().level.player->position.y);
    }
    const double expected = 15.0 * 15.0 / (2.0 * 29.4);
    EXPECT_NEAR(top - ground, expected, 0.35);
    EXPECT_NEAR(testWorld().level.player->position.y, ground, 0.1);
}

TEST(Player, WalksTenUnitsInOneSecondAndWallsStopIt) {
    PlayerOnFloor open({0, 5.5, 0});
    open.frames(60);
    const glm::vec3 before = testWorld().level.player->position;
    FrameActions w;
    w.moveForward = 1.0f;
    open.frames(60, w);
    EXPECT_NEAR(testWorld().level.player->position.z - before.z, 10.0, 0.5);
    EXPECT_NEAR(testWorld().level.player->position.x - before.x, 0.0, 0.1);
}

TEST(Player, WallStopsWalking) {
    PlayerOnFloor walled({0, 5.5, 0}, testing_support::boxObj(-20, 0, 8, 20, 12, 9, "wall"));
    walled.frames(60);
    FrameActions w;
    w.moveForward = 1.0f;
    walled.frames(120, w);
    EXPECT_LT(testWorld().level.player->position.z, 8.0 - 0.9);
    EXPECT_GT(testWorld().level.player->position.z, 5.0);
}

// Forward and sideways at once go no faster than forward alone: a second of any pair of movement
// axes, in any direction of view, covers the walking distance times the axes' length, at most 1
// (W and D at 45 degrees used to cover 14). The keyboard's whole steps keep today's speeds; a part
// of an axis (a stick half pushed) moves that much slower.
TEST(Player, NoDirectionOfMovementIsFasterThanStraightAhead) {
    const struct {
        const char* name;
        float forward, right;
        float turn; // radians from +z
        float expected; // units covered in the second
    } cases[] = {{"W", 1, 0, 0.0f, 10}, {"W+D", 1, 1, 0.0f, 10}, {"W+D turned", 1, 1, 0.785f, 10},
                 {"W+A", 1, -1, -0.785f, 10}, {"S+D", -1, 1, 2.0f, 10}, {"A+D", 0, 0, 1.0f, 0},
                 {"S+A", -1, -1, 0.3f, 10}, {"W+S+D", 0, 1, 0.0f, 10}, {"half forward", 0.5f, 0, 0.0f, 5},
                 {"a stick at 0.3, 0.4", 0.3f, 0.4f, 1.0f, 5}, {"a stick at -0.6, 0.8", -0.6f, 0.8f, 0.0f, 10},
                 {"beyond the stick's range", 3, 0, 0.0f, 10}};
    for (const auto& c : cases) {
        PlayerOnFloor open({0, 5.5, 0});
        open.frames(60);
        testWorld().horizontalAngle = c.turn;
        turnView(testWorld(), {0.0f, 0.0f});
        testWorld().pace.moveSpeed = walkSpeed;
        FrameActions actions;
        actions.moveForward = c.forward;
        actions.moveRight = c.right;
        const glm::vec3 before = testWorld().level.player->position;
        open.frames(60, actions);
        const float travelled = glm::length(glm::vec2(testWorld().level.player->position.x - before.x, testWorld().level.player->position.z - before.z));
        EXPECT_NEAR(travelled, c.expected, 0.5) << c.name << " turned " << c.turn;
        EXPECT_LE(glm::length(movementVelocity(testWorld(), actions)), walkSpeed + 1e-4f) << c.name;
    }
}

TEST(Player, MovementKeyVelocities) {
    PlayerOnFloor scene({0, 5.5, 0});
    testWorld().pace.moveSpeed = 10.0f;
    EXPECT_NEAR(wayVelocity(testWorld(), MoveWay::Forward).z, 10.0, 1e-4);
    EXPECT_NEAR(wayVelocity(testWorld(), MoveWay::Right).x, -10.0, 1e-2); // looking along +z, right is -x
    EXPECT_NEAR(wayVelocity(testWorld(), MoveWay::Left).x, 10.0, 1e-2);
    turnView(testWorld(), {0.0f, 0.5f}); // look up by 0.5 rad
    EXPECT_NEAR(wayVelocity(testWorld(), MoveWay::Back).y, 10.0 * std::sin(0.5), 1e-3); // S while looking up rises
    EXPECT_NEAR(wayVelocity(testWorld(), MoveWay::Forward).y, 0.0, 1e-6);
    EXPECT_NEAR(wayVelocity(testWorld(), MoveWay::Forward).z, 10.0 * std::cos(0.5), 1e-3);
    FrameActions none;
    EXPECT_FALSE(none.moves());
    none.jump = true;
    EXPECT_TRUE(none.moves()); // a jump counts as movement
}
