// The rules in the real world: shots along the view, contact damage, losing and winning, the
// frame's gate and the flashlight's place.
#include "support/TestSupport.h"

#include "app/App.h"
#include "content/Content.h"
#include "gameplay/Gameplay.h"
#include "render/Render.h"
#include "scene/Scene.h"
#include "ui/Ui.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

using namespace brelt;
using testing_support::boxObj;
using testing_support::GameFolder;
using testing_support::GameWorld;

namespace {

// A player at (10, 5, 10) looking along +z at a wall at z 40; enemies given as (x, z) stand with
// their body centred at eye height; optional crates.
struct ShootingRange {
    GameFolder folder;
    std::unique_ptr<GameWorld> world;

    ShootingRange(const std::vector<std::pair<float, float>>& enemyPlaces, const std::string& crates = "") {
        folder.write("Brelt/OBJ/Level1/level1_walls.obj", boxObj(-20, 0, 40, 40, 12, 41, "wall"));
        folder.write("Brelt/OBJ/Level1/level1_floor.obj", boxObj(-20, -1, 3, 40, 0, 41, "floor"));
        folder.write("Brelt/OBJ/Level1/level1_crates.obj",
                     crates.empty() ? boxObj(-10, 0, 30, -9, 1, 31, "crate") : crates);
        folder.write("Brelt/OBJ/Level1/level1_finish.obj", boxObj(-10, 0, 35, -9, 1, 36, "finish"));
        std::string level = "playerpos\n10\n5\n10\nhAngle\n0\nvAngle\n0\ndarknesspos\n10\n5\n-80\n";
        level += "enemycount\n" + std::to_string(enemyPlaces.size()) + "\nenemypos\n";
        for (const auto& [x, z] : enemyPlaces) level += std::to_string(x) + "\n9\n" + std::to_string(z) + "\n";
        folder.write("Brelt/level1.blt", level);
        world = std::make_unique<GameWorld>(true);
        mouseLookAt(512.0, 384.0);
    }
};

std::vector<int> numbers() {
    std::vector<int> result;
    for (scene::Enemy* e : enemies) result.push_back(e->number);
    return result;
}

} // namespace

TEST(Shooting, HitsTheNearestEnemyThenTheOneBehindIt) {
    ShootingRange range({{10, 20}, {10, 30}, {20, 25}});
    EXPECT_EQ(enemyText, "none selected");
    const int objects = dynamicsWorld->getNumCollisionObjects();
    fireShot();
    EXPECT_EQ(enemyText, "0");
    EXPECT_EQ(numbers(), (std::vector<int>{1, 2}));
    EXPECT_EQ(dynamicsWorld->getNumCollisionObjects(), objects - 1);
    fireShot(); // through where enemy 0 stood
    EXPECT_EQ(enemyText, "1");
    EXPECT_EQ(numbers(), (std::vector<int>{2}));
    fireShot(); // now the wall: the text stays
    EXPECT_EQ(enemyText, "1");
    EXPECT_EQ(numbers(), (std::vector<int>{2}));
    mouseLookAt(512.0, -100000.0); // straight up into open space
    fireShot();
    EXPECT_EQ(enemyText, "none selected");
}

TEST(Shooting, CratesAndTheFreeSphereShieldEnemies) {
    ShootingRange range({{10, 20}, {16, 20}}, boxObj(9, 3, 15, 11, 7, 16, "crate"));
    fireShot();
    EXPECT_EQ(numbers(), (std::vector<int>{0, 1}));
    EXPECT_EQ(enemyText, "none selected");
    // The free sphere in front of enemy 1 stops the shot too.
    sphereBody->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(13, 5, 15)));
    dynamicsWorld->updateAabbs();
    mouseLookAt(512.0 - std::atan2(6.0, 10.0) / 0.005, 384.0); // turn left towards (16, 5, 20)
    fireShot();
    EXPECT_EQ(numbers(), (std::vector<int>{0, 1}));
    sphereBody->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, 50, 0)));
    dynamicsWorld->updateAabbs();
    fireShot();
    EXPECT_EQ(numbers(), (std::vector<int>{0}));
    EXPECT_EQ(enemyText, "1");
}

TEST(Contacts, DrainHealthAtTheFrameRatePace) {
    ShootingRange range({{10, 20}});
    btCylinderShape cylinder(btVector3(1.25f, 2, 1.25f));
    btSphereShape ball(1.0f);
    btCollisionObject enemyObject, other;
    const btTransform at = btTransform::getIdentity();
    btCollisionObjectWrapper enemyWrapper(nullptr, &cylinder, &enemyObject, at, -1, -1);
    btCollisionObjectWrapper otherWrapper(nullptr, &ball, &other, at, -1, -1);
    btManifoldPoint point;
    deltaTime = 1.0 / 60.0; // more than 33.3 contacts per health point: one per 35
    for (int i = 0; i < 70; ++i) EXPECT_FALSE(enemyContactCallback(point, &otherWrapper, 0, 0, &enemyWrapper, 0, 0));
    EXPECT_EQ(player->health, 8);
    EXPECT_EQ(contactCounter, 0);
    for (int i = 0; i < 100; ++i) enemyContactCallback(point, &enemyWrapper, 0, 0, &otherWrapper, 0, 0);
    EXPECT_EQ(player->health, 8); // only a cylinder as second object counts

    // In the world: an enemy chasing the player touches it and health drops.
    gContactAddedCallback = enemyContactCallback;
    for (int frame = 0; frame < 400 && player->health == 8; ++frame) {
        deltaTime = 1.0 / 60.0;
        idleStep();
        updateScene();
    }
    gContactAddedCallback = nullptr;
    EXPECT_LT(player->health, 8);
}

TEST(Rules, LoseAndWinLines) {
    ShootingRange range({});
    const struct {
        float y, darknessDistance;
        int health;
        bool lost;
    } cases[] = {{5, 40, 10, false},   {-20.0f, 40, 10, false}, {-20.01f, 40, 10, true}, {5, 12.0f, 10, false},
                 {5, 11.99f, 10, true}, {5, 40, 1, false},       {5, 40, 0, true},        {5, 40, -3, true}};
    for (const auto& c : cases) {
        player->position = glm::vec3(10, c.y, 10);
        darkness->position = player->position + glm::vec3(0, 0, -c.darknessDistance);
        player->setHealth(c.health);
        EXPECT_EQ(isGameLost(), c.lost) << c.y << " " << c.darknessDistance << " " << c.health;
    }
    player->position.x = 243.0f;
    EXPECT_FALSE(isLevelWon());
    player->position.x = 243.01f;
    EXPECT_TRUE(isLevelWon());
}

TEST(Rules, FrameGateLatchesLosingNotWinning) {
    ShootingRange range({});
    deltaTime = 1.0 / 60.0;
    EXPECT_TRUE(frameGate());
    EXPECT_TRUE(ui::inspectBar("Player").exists);
    // With the debug rows on nothing ends the game, not even no health at all.
    showDebugInfo = true;
    player->setHealth(-5);
    EXPECT_TRUE(frameGate());
    EXPECT_FALSE(gameOver);
    showDebugInfo = false;
    EXPECT_FALSE(frameGate());
    EXPECT_TRUE(gameOver);
    EXPECT_FALSE(ui::inspectBar("Player").exists);
    player->setHealth(10);
    EXPECT_FALSE(frameGate()); // latched
    showDebugInfo = true;
    EXPECT_FALSE(frameGate()); // a loss from before stays in force
}

TEST(Rules, WinningIsNotLatchedAndTheWorldStandsStill) {
    ShootingRange range({});
    deltaTime = 1.0 / 60.0;
    frameGate();
    // Teleport the capsule beyond the line; the player follows it at the next update.
    btTransform beyond = player->ghostObject->getWorldTransform();
    beyond.setOrigin(btVector3(250, 5, 10));
    player->ghostObject->setWorldTransform(beyond);
    EXPECT_FALSE(frameGate()); // this frame's update moved the player over the line
    const glm::vec3 darknessThen = darkness->position;
    EXPECT_FALSE(frameGate());
    EXPECT_EQ(darkness->position, darknessThen); // no update in won frames
    EXPECT_FALSE(ui::inspectBar("Player").exists);
    beyond.setOrigin(btVector3(240, 5, 10)); // back over the line: play resumes
    player->ghostObject->setWorldTransform(beyond);
    player->position.x = 240.0f;
    EXPECT_TRUE(frameGate());
    EXPECT_NE(darkness->position, darknessThen);
    EXPECT_FALSE(gameOver);
}

TEST(Rules, FlashlightBesideAndBelowTheEye) {
    ShootingRange range({});
    player->viewDirection = glm::vec3(0.0f);
    player->upVector = glm::vec3(0, 1, 0);
    placeFlashlight();
    EXPECT_EQ(glm::vec3(flashlight->position[0], flashlight->position[1], flashlight->position[2]),
              player->position - glm::vec3(0, 0.5f, 0));
    mouseLookAt(512.0, 384.0);
    placeFlashlight();
    const glm::vec3 p = player->position;
    EXPECT_NEAR(flashlight->position[0], p.x - 0.8f, 1e-5);
    EXPECT_NEAR(flashlight->position[1], p.y - 0.5f, 1e-6);
    EXPECT_NEAR(flashlight->position[2], p.z, 1e-3);
    EXPECT_NEAR(flashlight->target[2], 1.0f, 1e-6);
    // Looking up, the flashlight stays beside the eye, 0.8 to the right.
    mouseLookAt(512.0, 384.0 - 200.0);
    placeFlashlight();
    EXPECT_NEAR(std::hypot(flashlight->position[0] - p.x, flashlight->position[2] - p.z), 0.8, 1e-3);
}
