// The rules in the real world: shots along the view, contact damage, losing and winning, the
// frame's gate and the flashlight's place.
#include "support/TestSupport.h"

#include "app/App.h"
#include "app/Runs.h"
#include "gpu/Gpu.h"
#include "gameplay/Gameplay.h"
#include "render/Render.h"
#include "scene/Scene.h"
#include "ui/Ui.h"
#include "audio/Audio.h"
#include "maze/Maze.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

using namespace brelt;
using testing_support::testSession;
using testing_support::testWorld;
using testing_support::boxObj;
using testing_support::GameFolder;
using testing_support::GameWorld;

namespace {

// A player at (10, 5, 10) looking along +z at a wall at z 40; enemies given as (x, z) stand with
// their body centred at eye height; optional crates.
struct ShootingRange {
    GameFolder folder;
    std::unique_ptr<GameWorld> world;

    ShootingRange(const std::vector<std::pair<float, float>>& enemyPlaces, const std::string& crates = "",
                  bool enemiesFirst = false) {
        folder.write("Brelt/OBJ/Level1/level1_walls.obj", boxObj(-20, 0, 40, 40, 12, 41, "wall"));
        folder.write("Brelt/OBJ/Level1/level1_floor.obj", boxObj(-20, -1, 3, 40, 0, 41, "floor"));
        folder.write("Brelt/OBJ/Level1/level1_crates.obj",
                     crates.empty() ? boxObj(-10, 0, 30, -9, 1, 31, "crate") : crates);
        folder.write("Brelt/OBJ/Level1/level1_finish.obj", boxObj(-10, 0, 35, -9, 1, 36, "finish"));
        const std::string playerAndDarkness =
            "playerpos\n10\n5\n10\nhAngle\n0\nvAngle\n0\ndarknesspos\n10\n5\n-80\n";
        std::string enemyLines = "enemycount\n" + std::to_string(enemyPlaces.size()) + "\nenemypos\n";
        for (const auto& [x, z] : enemyPlaces) enemyLines += std::to_string(x) + "\n9\n" + std::to_string(z) + "\n";
        folder.write("Brelt/level1.blt", enemiesFirst ? enemyLines + playerAndDarkness : playerAndDarkness + enemyLines);
        world = std::make_unique<GameWorld>(true);
        turnView(testWorld(), {0.0f, 0.0f});
    }
};

// The bar's "Enemy Nr" text after the step, as the window shows it.
std::string enemyShown() {
    showStepOnBar(testWorld(), false);
    return tuningBarState().enemyText;
}

std::vector<int> numbers() {
    std::vector<int> result;
    for (scene::Enemy* e : testWorld().level.enemies) result.push_back(e->number);
    return result;
}

} // namespace

TEST(Shooting, HitsTheNearestEnemyThenTheOneBehindIt) {
    ShootingRange range({{10, 20}, {10, 30}, {20, 25}});
    EXPECT_EQ(enemyShown(), "none selected");
    const int objects = testWorld().physics.dynamicsWorld->getNumCollisionObjects();
    fireShot(testWorld());
    EXPECT_EQ(enemyShown(), "0");
    EXPECT_EQ(numbers(), (std::vector<int>{1, 2}));
    EXPECT_EQ(testWorld().physics.dynamicsWorld->getNumCollisionObjects(), objects - 1);
    fireShot(testWorld()); // through where enemy 0 stood
    EXPECT_EQ(enemyShown(), "1");
    EXPECT_EQ(numbers(), (std::vector<int>{2}));
    fireShot(testWorld()); // now the wall: the text stays
    EXPECT_EQ(enemyShown(), "1");
    EXPECT_EQ(numbers(), (std::vector<int>{2}));
    turnView(testWorld(), {0.0f, 10.0f}); // straight up into open space
    fireShot(testWorld());
    EXPECT_EQ(enemyShown(), "none selected");
}

// An enemy standing on the floor 20 ahead: its head floats at eye height, its body below. A shot
// at the head or at the body hits it; one passing 1.5 beside the head (and above the body) does
// not, nor does one at the head when a crate stands in front of it.
TEST(Shooting, HeadAndBodyHitBesideMisses) {
    const struct {
        const char* aim;
        float across, down; // where the shot passes at the enemy's distance, from the eye
        bool shielded;
        bool hits;
    } cases[] = {{"head", 0.2f, -0.4f, false, true}, {"body", 0, 3, false, true}, {"body's edge", 1.1f, 3, false, true},
                 {"beside the head", 1.5f, 0, false, false}, {"head behind a crate", 0, 0, true, false}};
    for (const auto& c : cases) {
        ShootingRange range({{10, 30}}, c.shielded ? boxObj(8, 3, 20, 12, 7, 21, "crate") : "");
        scene::Enemy* e = testWorld().level.enemies[0];
        btTransform standing;
        standing.setIdentity();
        standing.setOrigin(btVector3(10, 2, 30)); // on the floor: body 0..4, head about 5
        e->body()->setWorldTransform(standing);
        e->body()->getMotionState()->setWorldTransform(standing);
        testWorld().physics.dynamicsWorld->updateSingleAabb(e->body());
        e->syncMeshes(e->body(), 0.0);
        testWorld().horizontalAngle = std::atan2(c.across, 20.0f);
        testWorld().verticalAngle = -std::atan2(c.down, 20.0f);
        turnView(testWorld(), {0.0f, 0.0f});
        fireShot(testWorld());
        EXPECT_EQ(testWorld().level.enemies.empty(), c.hits) << c.aim;
        EXPECT_EQ(enemyShown(), c.hits ? "0" : "none selected") << c.aim;
    }
}

// The game's own removal of a hit enemy: a middle one of three goes from the list and its body
// (and only its body) from the world; the others keep their numbers and their bodies.
TEST(Shooting, TheHitEnemyLeavesListAndWorldOthersKeepTheirNumbers) {
    ShootingRange range({{4, 20}, {10, 20}, {16, 20}});
    ASSERT_EQ(numbers(), (std::vector<int>{0, 1, 2}));
    const btCollisionObject* hitBody = testWorld().level.enemies[1]->body();
    const btCollisionObject* lastBody = testWorld().level.enemies[2]->body();
    const int objects = testWorld().physics.dynamicsWorld->getNumCollisionObjects();
    fireShot(testWorld());
    EXPECT_EQ(enemyShown(), "1");
    EXPECT_EQ(numbers(), (std::vector<int>{0, 2}));
    EXPECT_EQ(testWorld().physics.dynamicsWorld->getNumCollisionObjects(), objects - 1);
    const auto& inWorld = testWorld().physics.dynamicsWorld->getCollisionObjectArray();
    EXPECT_EQ(inWorld.findLinearSearch(const_cast<btCollisionObject*>(hitBody)), inWorld.size());
    EXPECT_LT(inWorld.findLinearSearch(const_cast<btCollisionObject*>(lastBody)), inWorld.size());
    EXPECT_EQ(testWorld().level.enemies[1]->body(), lastBody);
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(testWorld().level.enemies[1]->body()->getUserPointer()), 2);
}

TEST(Shooting, CratesAndTheFreeSphereShieldEnemies) {
    ShootingRange range({{10, 20}, {16, 20}}, boxObj(9, 3, 15, 11, 7, 16, "crate"));
    fireShot(testWorld());
    EXPECT_EQ(numbers(), (std::vector<int>{0, 1}));
    EXPECT_EQ(enemyShown(), "none selected");
    // The free sphere in front of enemy 1 stops the shot too.
    testWorld().physics.sphereBody->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(13, 5, 15)));
    testWorld().physics.dynamicsWorld->updateAabbs();
    turnView(testWorld(), {float(std::atan2(6.0, 10.0)), 0.0f}); // turn left towards (16, 5, 20)
    fireShot(testWorld());
    EXPECT_EQ(numbers(), (std::vector<int>{0, 1}));
    testWorld().physics.sphereBody->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, 50, 0)));
    testWorld().physics.dynamicsWorld->updateAabbs();
    fireShot(testWorld());
    EXPECT_EQ(numbers(), (std::vector<int>{0}));
    EXPECT_EQ(enemyShown(), "1");
}

namespace {
// Creatures that start at (x, z) chase the player standing still at (10, 5, 10) and press into it,
// through the frame's world update and controller step at `fps` frames per second, until the
// health is gone or `seconds` have passed. The seconds it took, and what was lost by then.
struct TouchPlay {
    double seconds = 0.0;
    int lost = 0;
};
TouchPlay playTouches(const std::vector<std::pair<float, float>>& creatures, double fps, double seconds,
                      bool enemiesFirst = false) {
    ShootingRange range(creatures, "", enemiesFirst);
    TouchPlay play;
    while (play.seconds < seconds && testWorld().level.player->health > 0) {
        testWorld().deltaTime = 1.0 / fps;
        updateScene(testWorld(), testSession());
        idleStep(testWorld());
        play.seconds += testWorld().deltaTime;
    }
    play.lost = 10 - testWorld().level.player->health;
    return play;
}

float horizontalDistance(glm::vec3 a, glm::vec3 b) {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}
} // namespace

// Only the player's capsule against an enemy's body counts, in either order, and marks that enemy
// alone. Pressed a moment, it costs a point: the creature is knocked back and staggers, and costs
// nothing more until it has come back.
TEST(Contacts, OnlyThePlayerTouchingAnEnemyCountsAndATouchKnocksTheCreatureBack) {
    ShootingRange range({{10, 30}, {13, 30}});
    scene::Enemy& creatureA = *testWorld().level.enemies[0];
    scene::Enemy& creatureB = *testWorld().level.enemies[1];
    auto wrap = [](btCollisionObject* object) {
        return btCollisionObjectWrapper(nullptr, object->getCollisionShape(), object, object->getWorldTransform(), -1, -1);
    };
    const btCollisionObjectWrapper a = wrap(creatureA.body()), b = wrap(creatureB.body()),
                                   ghost = wrap(testWorld().level.player->ghostObject()), sphere = wrap(testWorld().physics.sphereBody),
                                   floor = wrap(testWorld().physics.dynamicsWorld->getCollisionObjectArray()[1]);
    btManifoldPoint point;
    const struct {
        const btCollisionObjectWrapper *first, *second;
        bool touchesA, touchesB;
    } cases[] = {{&a, &b, false, false},      {&b, &a, false, false},     {&a, &floor, false, false},
                 {&floor, &a, false, false},  {&sphere, &a, false, false}, {&a, &sphere, false, false},
                 {&ghost, &a, true, false},   {&b, &ghost, false, true}};
    for (const auto& c : cases) {
        creatureA.touching = creatureB.touching = false;
        EXPECT_FALSE(enemyContactCallback(point, c.first, 0, 0, c.second, 0, 0));
        EXPECT_EQ(creatureA.touching, c.touchesA) << (&c - cases);
        EXPECT_EQ(creatureB.touching, c.touchesB) << (&c - cases);
    }
    creatureA.touching = creatureB.touching = false;

    // Pressed for touchPressSeconds (six frames) it costs a point, not before; no touch since
    // costs nothing.
    int pressFrames = 0;
    while (testWorld().level.player->health == 10 && pressFrames < 60) {
        creatureA.touching = true;
        drainHealth(testWorld(), 1.0 / 60.0);
        ++pressFrames;
    }
    EXPECT_NEAR(pressFrames, touchPressSeconds * 60.0f, 1.0f);
    EXPECT_EQ(testWorld().level.player->health, 9);
    EXPECT_FALSE(creatureA.touching);
    EXPECT_TRUE(creatureA.staggering());
    EXPECT_GT(testWorld().feedback.hurtSeconds, 0.0f);
    // Away from the creature (straight ahead of the player) the player is pushed back.
    EXPECT_LT(testWorld().physics.pushVelocity.z, 0.0f);
    EXPECT_NEAR(testWorld().physics.pushSeconds, playerPushSeconds, 1e-6f);
    // Staggering, its touch costs nothing.
    for (int frame = 0; frame < 20; ++frame) {
        creatureA.touching = true;
        drainHealth(testWorld(), 1.0 / 60.0);
    }
    EXPECT_EQ(testWorld().level.player->health, 9);
}

// In the world: a creature pressing into a player who stands still is knocked back a step on each
// point it costs, the player pushed the other way, and the same touch costs the same at 30 and at
// 240 frames per second, also when the level lists its enemies before the player; a creature
// that stands off costs nothing.
TEST(Contacts, TheKnockBackAndItsPaceAtAnyFrameRate) {
    {
        ShootingRange range({{10, 16}});
        scene::Enemy& creature = *testWorld().level.enemies.front();
        double seconds = 0.0;
        while (testWorld().level.player->health == 10 && seconds < 5.0) {
            testWorld().deltaTime = 1.0 / 60.0;
            updateScene(testWorld(), testSession());
            idleStep(testWorld());
            seconds += testWorld().deltaTime;
        }
        ASSERT_EQ(testWorld().level.player->health, 9);
        const glm::vec3 playerAt = testWorld().level.player->position;
        const glm::vec3 creatureAt = creature.centre();
        const float apart = horizontalDistance(playerAt, creatureAt);
        for (int frame = 0; frame < 15; ++frame) { // a quarter of a second
            testWorld().deltaTime = 1.0 / 60.0;
            updateScene(testWorld(), testSession());
            idleStep(testWorld());
        }
        const float creatureWent = horizontalDistance(creature.centre(), creatureAt);
        const float playerWent = horizontalDistance(testWorld().level.player->position, playerAt);
        // The slide's step and what the physics adds as the pressing body parts from the capsule.
        EXPECT_GT(creatureWent, enemyKnockBackDistance * 0.8f) << "knocked back a step";
        EXPECT_LT(creatureWent, enemyKnockBackDistance * 1.6f) << "knocked back a step, no more";
        EXPECT_NEAR(playerWent, playerPushDistance, 0.25f) << "the player pushed half a step";
        EXPECT_LT(testWorld().level.player->position.z, playerAt.z) << "away from the creature ahead";
        EXPECT_GT(horizontalDistance(testWorld().level.player->position, creature.centre()),
                  apart + enemyKnockBackDistance);
        EXPECT_TRUE(creature.staggering());
    }
    const int at30 = playTouches({{10, 16}}, 30, 4.0).lost;
    const int at240 = playTouches({{10, 16}}, 240, 4.0).lost;
    const int enemiesFirst = playTouches({{10, 16}}, 60, 4.0, true).lost;
    EXPECT_GE(at30, 3);
    EXPECT_LE(std::abs(at30 - at240), 1) << at30 << " " << at240;
    EXPECT_LE(std::abs(enemiesFirst - at30), 1) << enemiesFirst;
    EXPECT_EQ(playTouches({{10, 38}}, 60, 2.0).lost, 0) << "28 away: out of chase range";
}

// A touch in a corridor one cell wide pushes the player along it, away from the creature, never
// into the side wall: a creature ahead and to the right pushes the player straight back down the
// corridor, the half step it always was, and the creature still reels back. In the open the push
// goes straight away from the creature.
TEST(Contacts, APushKeepsThePlayerInTheCorridor) {
    const struct {
        const char* where;
        bool corridor;
    } cases[] = {{"in a corridor", true}, {"in the open", false}};
    for (const auto& c : cases) {
        GameFolder folder;
        // A corridor along z, from x = 6 to 14, the player in its middle looking along it.
        folder.write("Brelt/OBJ/Level1/level1_walls.obj", c.corridor ? boxObj(14, 0, -20, 15, 12, 60, "wall")
                                                                     : boxObj(30, 0, 50, 31, 12, 51, "wall"));
        folder.write("Brelt/OBJ/Level1/level1_floor.obj", boxObj(-20, -1, -20, 40, 0, 60, "floor"));
        folder.write("Brelt/OBJ/Level1/level1_crates.obj", c.corridor ? boxObj(5, 0, -20, 6, 12, 60, "crate")
                                                                      : boxObj(-19, 0, 50, -18, 1, 51, "crate"));
        folder.write("Brelt/OBJ/Level1/level1_finish.obj", boxObj(-19, 0, 55, -18, 1, 56, "finish"));
        folder.write("Brelt/level1.blt", "playerpos\n10\n5\n10\nhAngle\n0\nvAngle\n0\ndarknesspos\n10\n5\n-300\n"
                                         "enemycount\n1\nenemypos\n12\n9\n12.5\n");
        GameWorld world(true);
        turnView(testWorld(), {0.0f, 0.0f});
        scene::Enemy& creature = *testWorld().level.enemies.front();
        const glm::vec3 playerAt = testWorld().level.player->position, creatureAt = creature.centre();
        touchCostsPoint(testWorld(), creature);
        for (int frame = 0; frame < 15; ++frame) { // a quarter of a second
            testWorld().deltaTime = 1.0 / 60.0;
            updateScene(testWorld(), testSession());
            idleStep(testWorld());
        }
        const glm::vec3 went = testWorld().level.player->position - playerAt;
        EXPECT_NEAR(glm::length(glm::vec2(went.x, went.z)), playerPushDistance, 0.25f) << c.where;
        EXPECT_LT(went.z, -0.4f) << c.where << ": back, away from the creature ahead";
        if (c.corridor) EXPECT_NEAR(went.x, 0.0f, 0.05f) << c.where << ": along the corridor, not into its side";
        else EXPECT_LT(went.x, -0.3f) << c.where << ": straight away from the creature";
        EXPECT_TRUE(creature.staggering()) << c.where;
        EXPECT_GT(horizontalDistance(creature.centre(), creatureAt), enemyKnockBackDistance * 0.5f) << c.where;
    }
}

// Several creatures together cost more than one, but none more than its own share: two pressing
// from both sides take at most twice what one takes in the same time.
TEST(Contacts, SeveralCreaturesCostMoreButEachOnlyItsShare) {
    const int one = playTouches({{10, 16}}, 60, 4.0).lost;
    const int two = playTouches({{10, 16}, {16, 10}}, 60, 4.0).lost;
    EXPECT_GT(two, one);
    EXPECT_LE(two, 2 * one + 1);
}

TEST(Rules, LoseAndWinLines) {
    ShootingRange range({});
    using C = LossCause;
    const struct {
        float y, darknessDistance;
        int health;
        LossCause cause;
    } cases[] = {{5, 40, 10, C::None},        {-20.0f, 40, 10, C::None},   {-20.01f, 40, 10, C::Fall},
                 {5, 12.0f, 10, C::None},     {5, 11.99f, 10, C::Darkness}, {5, 40, 1, C::None},
                 {5, 40, 0, C::Enemies},      {5, 40, -3, C::Enemies},      {-30, 5, 0, C::Fall},
                 {5, 5, 0, C::Darkness}};
    for (const auto& c : cases) {
        testWorld().level.player->position = glm::vec3(10, c.y, 10);
        testWorld().level.darkness->position = testWorld().level.player->position + glm::vec3(0, 0, -c.darknessDistance);
        testWorld().level.player->setHealth(c.health);
        EXPECT_EQ(lossCauseNow(testWorld()), c.cause) << c.y << " " << c.darknessDistance << " " << c.health;
        EXPECT_EQ(isGameLost(testWorld()), c.cause != C::None) << c.y << " " << c.darknessDistance << " " << c.health;
    }
    testWorld().level.player->position.x = 243.0f;
    EXPECT_FALSE(isLevelWon(testWorld()));
    testWorld().level.player->position.x = 243.01f;
    EXPECT_TRUE(isLevelWon(testWorld()));
}

TEST(Rules, FrameGateLatchesLosingNotWinning) {
    ShootingRange range({});
    testWorld().deltaTime = 1.0 / 60.0;
    EXPECT_TRUE(frameGate(testWorld(), testSession()));
    EXPECT_NE(ui::findBar("Player"), nullptr);
    // With the debug rows on nothing ends the game, not even no health at all.
    testWorld().rules.showDebugInfo = true;
    testWorld().level.player->setHealth(-5);
    EXPECT_TRUE(frameGate(testWorld(), testSession()));
    EXPECT_EQ(testWorld().game.phase, GamePhase::Playing);
    testWorld().rules.showDebugInfo = false;
    EXPECT_FALSE(frameGate(testWorld(), testSession()));
    EXPECT_EQ(testWorld().game.phase, GamePhase::Lost);
    EXPECT_EQ(testWorld().game.lossCause, LossCause::Enemies);
    EXPECT_EQ(ui::findBar("Player"), nullptr);
    testWorld().level.player->setHealth(10);
    testWorld().level.darkness->position = testWorld().level.player->position; // what ended the game stays what it was
    EXPECT_FALSE(frameGate(testWorld(), testSession())); // latched
    EXPECT_EQ(testWorld().game.lossCause, LossCause::Enemies);
    testWorld().rules.showDebugInfo = true;
    EXPECT_FALSE(frameGate(testWorld(), testSession())); // a loss from before stays in force
}

TEST(Rules, WinningIsLatchedAndTheWorldStandsStill) {
    ShootingRange range({});
    testWorld().deltaTime = 1.0 / 60.0;
    frameGate(testWorld(), testSession());
    // Teleport the capsule beyond the line; the player follows it at the next update.
    btTransform beyond = testWorld().level.player->ghostObject()->getWorldTransform();
    beyond.setOrigin(btVector3(250, 5, 10));
    testWorld().level.player->ghostObject()->setWorldTransform(beyond);
    EXPECT_FALSE(frameGate(testWorld(), testSession())); // the player follows its capsule over the line
    EXPECT_EQ(testWorld().game.phase, GamePhase::Won);
    const glm::vec3 darknessThen = testWorld().level.darkness->position;
    EXPECT_FALSE(frameGate(testWorld(), testSession()));
    EXPECT_EQ(testWorld().level.darkness->position, darknessThen); // no update in won frames
    EXPECT_EQ(ui::findBar("Player"), nullptr);
    beyond.setOrigin(btVector3(240, 5, 10)); // back over the line: the win stands
    testWorld().level.player->ghostObject()->setWorldTransform(beyond);
    testWorld().level.player->position.x = 240.0f;
    EXPECT_FALSE(frameGate(testWorld(), testSession()));
    EXPECT_EQ(testWorld().level.darkness->position, darknessThen);
    EXPECT_EQ(testWorld().game.phase, GamePhase::Won);
}

// The rules' clock stands until the first frame is drawn, then goes by each frame's time; a stall
// of 3 s (a busy machine, a laptop waking) counts as a quarter of a second, so the darkness glides
// 2 units instead of jumping 24.
TEST(Rules, TheClockStartsAtTheFirstFrameAndALongFrameCountsAsAQuarterSecond) {
    ShootingRange range({});
    FrameClock clock;
    const glm::vec3 start = testWorld().level.darkness->position;
    testWorld().deltaTime = clock.advance(100.0); // the first frame, not yet on the screen
    EXPECT_EQ(testWorld().deltaTime, 0.0);
    EXPECT_TRUE(frameGate(testWorld(), testSession()));
    EXPECT_EQ(testWorld().level.darkness->position, start);
    clock.start(103.0); // it took 3 s to draw
    testWorld().deltaTime = clock.advance(103.02);
    EXPECT_NEAR(testWorld().deltaTime, 0.02, 1e-9);
    frameGate(testWorld(), testSession());
    const glm::vec3 afterShortFrame = testWorld().level.darkness->position;
    EXPECT_NEAR(pointDistance(afterShortFrame, start), darknessMovingSpeed * 0.02, 1e-3);
    testWorld().deltaTime = clock.advance(106.02); // the process stood still for 3 s
    EXPECT_DOUBLE_EQ(testWorld().deltaTime, longestFrameSeconds);
    frameGate(testWorld(), testSession());
    EXPECT_NEAR(pointDistance(testWorld().level.darkness->position, afterShortFrame), darknessMovingSpeed * longestFrameSeconds, 1e-3);
    EXPECT_EQ(clock.advance(105.0), 0.0); // a clock that went back counts nothing
}

TEST(Rules, FlashlightBesideAndBelowTheEye) {
    ShootingRange range({});
    testWorld().level.player->viewDirection = glm::vec3(0.0f);
    testWorld().level.player->upVector = glm::vec3(0, 1, 0);
    placeFlashlight(testWorld());
    EXPECT_EQ(testWorld().lamp.position, testWorld().level.player->position - glm::vec3(0, 0.5f, 0));
    turnView(testWorld(), {0.0f, 0.0f});
    placeFlashlight(testWorld());
    const glm::vec3 p = testWorld().level.player->position;
    EXPECT_NEAR(testWorld().lamp.position.x, p.x - 0.8f, 1e-5);
    EXPECT_NEAR(testWorld().lamp.position.y, p.y - 0.5f, 1e-6);
    EXPECT_NEAR(testWorld().lamp.position.z, p.z, 1e-3);
    EXPECT_NEAR(testWorld().lamp.direction.z, 1.0f, 1e-6);
    // Looking up, the flashlight stays beside the eye, 0.8 to the right.
    turnView(testWorld(), {0.0f, 1.0f});
    placeFlashlight(testWorld());
    EXPECT_NEAR(std::hypot(testWorld().lamp.position.x - p.x, testWorld().lamp.position.z - p.z), 0.8, 1e-3);
    // The renderer lights the scene from where gameplay put the lamp.
    sendFlashlight(testWorld().lamp);
    glm::vec3 sent(0.0f);
    for (int i = 0; i < 3; ++i) {
        const std::string element = "lightPosition[" + std::to_string(i) + "]";
        const GLuint mesh = graphicsState().meshShader->program;
        glGetUniformfv(mesh, glGetUniformLocation(mesh, element.c_str()), &sent[i]);
    }
    EXPECT_EQ(sent, testWorld().lamp.position);
}

// The frame loop's shot rule: no shot in the first frame (the timer starts at the cooldown), then
// one every half second while the button is held; each shot soundState().
TEST(FrameLoop, NoShotInTheFirstFrameThenOneEachCooldown) {
    ShootingRange range({{10, 20}, {10, 30}});
    testWorld().deltaTime = 0.2;
    shooting(testWorld(), testSession(), true);
    EXPECT_EQ(numbers(), (std::vector<int>{0, 1}));
    EXPECT_EQ(soundState().gunfireChannel, nullptr);
    EXPECT_FLOAT_EQ(testWorld().pace.shotTimer, 0.7f);
    shooting(testWorld(), testSession(), true);
    EXPECT_EQ(numbers(), (std::vector<int>{1}));
    ASSERT_NE(soundState().gunfireChannel, nullptr);
    EXPECT_TRUE(soundState().gunfireChannel->isPlaying());
    EXPECT_FLOAT_EQ(testWorld().pace.shotTimer, 0.2f);
    shooting(testWorld(), testSession(), true); // 0.4
    shooting(testWorld(), testSession(), true); // 0.6
    EXPECT_EQ(numbers(), (std::vector<int>{1}));
    shooting(testWorld(), testSession(), false); // released: the timer goes on to 0.8 but nothing fires
    EXPECT_EQ(numbers(), (std::vector<int>{1}));
    shooting(testWorld(), testSession(), true);
    EXPECT_TRUE(numbers().empty());
}

// Footsteps: with timer and interval both at 0.4 the first step sounds in the second frame of
// movement, at volume 0.5; standing still lets the timer run up to the interval and no further.
TEST(FrameLoop, FootstepsFromTheSecondFrameOfMovement) {
    ShootingRange range({});
    FrameActions walk;
    walk.moveForward = 1.0f;
    testWorld().deltaTime = 0.05;
    movementAndFootsteps(testWorld(), testSession(), walk);
    EXPECT_EQ(soundState().footstepChannel, nullptr);
    EXPECT_FLOAT_EQ(testWorld().pace.footstepTimer, 0.45f);
    movementAndFootsteps(testWorld(), testSession(), walk);
    ASSERT_NE(soundState().footstepChannel, nullptr);
    EXPECT_TRUE(soundState().footstepChannel->isPlaying());
    float volume = soundState().footstepChannel->volume();
    EXPECT_FLOAT_EQ(volume, 0.5f);
    EXPECT_FLOAT_EQ(testWorld().pace.footstepTimer, 0.05f);
    testWorld().level.player->update(0.0);
    EXPECT_GT(testWorld().level.player->position.z, 10.0f); // the steps moved the player along the view
    for (int i = 0; i < 20; ++i) movementAndFootsteps(testWorld(), testSession(), FrameActions{});
    EXPECT_GT(testWorld().pace.footstepTimer, 0.4f);
    EXPECT_LE(testWorld().pace.footstepTimer, 0.45f + 1e-6f);
}

// Per updated frame the darkness loop's volume follows the distance before the darkness moves,
// and the breathing follows the sprint key, under the darkness while it is near.
TEST(FrameLoop, SoundVolumesFollowTheDarknessAndTheSprint) {
    ShootingRange range({});
    ASSERT_NE(soundState().darknessChannel, nullptr);
    testWorld().level.darkness->position = testWorld().level.player->position - glm::vec3(0, 0, 20);
    testWorld().deltaTime = 0.01;
    updateScene(testWorld(), testSession());
    float volume = soundState().darknessChannel->volume();
    EXPECT_NEAR(volume, darknessVolumeFor(20.0f), 1e-3);
    EXPECT_GT(volume, 0.5f);
    EXPECT_FLOAT_EQ(soundState().breathingChannel->volume(), walkBreathingVolume * breathingUnderThreatShare);
    applySprint(testWorld(), true);
    updateScene(testWorld(), testSession());
    EXPECT_FLOAT_EQ(soundState().breathingChannel->volume(), sprintBreathingVolume * breathingUnderThreatShare);
    testWorld().level.darkness->position = testWorld().level.player->position - glm::vec3(0, 0, 60);
    updateScene(testWorld(), testSession());
    EXPECT_FLOAT_EQ(soundState().darknessChannel->volume(), 0.0f);
    EXPECT_FLOAT_EQ(soundState().breathingChannel->volume(), sprintBreathingVolume) << "no threat near";
}

// A pause holds the game: ten seconds of frames go by on the window's clock and nothing moves,
// neither the darkness nor the rules' clock; the first frame after it counts its own time only (the
// clock runs on through the pause, so no jump). P pauses and plays on, a lost focus pauses, a click
// plays on; a game over does not pause.
TEST(Rules, APauseHoldsTheGameAndTheFirstFrameAfterItDoesNotJump) {
    GameFolder folder;
    GameWorld world(true);
    FrameClock clock;
    TriggerAfterPause trigger;
    double now = 100.0;
    clock.start(now);
    const auto frameWith = [&](bool FrameActions::*what) {
        now += 1.0 / 60.0;
        FrameActions actions;
        if (what) actions.*what = true;
        return playWindowFrame(testWorld(), testSession(), clock, now, actions, trigger);
    };
    for (int frame = 0; frame < 30; ++frame) frameWith(nullptr);
    const auto acting = [](bool FrameActions::*what) {
        FrameActions actions;
        actions.*what = true;
        return applyPause(testWorld(), testSession(), actions);
    };
    EXPECT_FALSE(acting(&FrameActions::click)) << "a click while playing is a shot, not the pause's";
    frameWith(&FrameActions::focusLost);
    EXPECT_EQ(testWorld().game.phase, GamePhase::Paused);
    ASSERT_NE(ui::shownMenu(), nullptr);
    EXPECT_EQ(ui::shownMenu()->title, "PAUSED");
    const glm::vec3 darkness = testWorld().level.darkness->position, player = testWorld().level.player->position;
    const double seconds = testWorld().game.seconds;
    for (int frame = 0; frame < 600; ++frame) EXPECT_FALSE(frameWith(nullptr).advanced);
    EXPECT_EQ(testWorld().level.darkness->position, darkness);
    EXPECT_EQ(testWorld().level.player->position, player);
    EXPECT_EQ(testWorld().game.seconds, seconds);
    EXPECT_NE(ui::findBar("Player"), nullptr) << "a pause keeps the bar";
    EXPECT_FALSE(acting(&FrameActions::focusLost)) << "already paused";
    frameWith(&FrameActions::click);
    EXPECT_EQ(testWorld().game.phase, GamePhase::Playing);
    EXPECT_EQ(ui::shownMenu(), nullptr);
    EXPECT_NEAR(pointDistance(testWorld().level.darkness->position, darkness), darknessMovingSpeed / 60.0, 1e-3)
        << "one frame's glide, not the paused seconds'";
    EXPECT_NEAR(testWorld().game.seconds, seconds + 1.0 / 60.0, 1e-6);
    ASSERT_TRUE(acting(&FrameActions::pause));
    ASSERT_TRUE(acting(&FrameActions::pause));
    EXPECT_EQ(testWorld().game.phase, GamePhase::Playing) << "P pauses and P plays on";
    testWorld().game.phase = GamePhase::Lost;
    EXPECT_FALSE(acting(&FrameActions::focusLost));
    EXPECT_FALSE(acting(&FrameActions::pause));
    EXPECT_EQ(testWorld().game.phase, GamePhase::Lost);
}

// The click that plays on after a pause is no shot, however many frames it is held; letting go
// and pressing again fires. Frame by frame: the button held, the frame playing on, a shot.
TEST(Rules, TheClickThatPlaysOnFiresNothingWhileHeld) {
    const struct {
        bool held, playedOn, fires;
    } frames[] = {{true, false, true},  // a shot while playing
                  {true, true, false},  // the click that plays on
                  {true, false, false}, // held on: still nothing
                  {true, false, false},
                  {false, false, false}, // let go
                  {true, false, true},   // a new press fires
                  {true, false, true},   // and held, it fires on (the gun's wait is the shot timer's)
                  {false, true, false},  // played on by P with the button up
                  {true, false, true}};
    TriggerAfterPause trigger;
    int frame = 0;
    for (const auto& f : frames) EXPECT_EQ(trigger.fires(f.held, f.playedOn), f.fires) << "frame " << frame++;
}

// The difficulty the player chose sets the darkness's pace and what a touch costs: the darkness
// three quarters as fast on a gentle game and a quarter faster on a relentless one, and a creature
// pressing into a player who stands still takes the ten points in at least 6 s at standard, longer
// on a gentle game, and less on a relentless one but at least 3 s. Its best times are kept apart.
// The proofs play the standard game whatever was chosen.
TEST(Rules, TheDifficultySetsTheDarknessPaceAndTheTimeToLoseTheHealth) {
    const struct {
        Difficulty difficulty;
        float pace;
        const char* key;
    } cases[] = {{Difficulty::Standard, 1.0f, "level 1"},
                 {Difficulty::Gentle, 0.75f, "level 1, gentle"},
                 {Difficulty::Relentless, 1.25f, "level 1, relentless"}};
    double lostIn[3] = {};
    for (const auto& c : cases) {
        {
            ShootingRange range({});
            testWorld().game.difficulty = c.difficulty;
            EXPECT_EQ(levelKey(testSession(), testWorld().game.difficulty), c.key);
            const glm::vec3 darknessStart = testWorld().level.darkness->position;
            for (int frame = 0; frame < 180; ++frame) {
                testWorld().deltaTime = 1.0 / 60.0;
                updateScene(testWorld(), testSession());
            }
            EXPECT_NEAR(pointDistance(testWorld().level.darkness->position, darknessStart), darknessMovingSpeed * c.pace * 3.0f, 0.01f)
                << difficultyName(c.difficulty);
        }
        // The whole health, from the first touch to the last point.
        ShootingRange touched({{10, 12.5f}});
        testWorld().game.difficulty = c.difficulty;
        double seconds = 0.0, firstPoint = -1.0;
        while (testWorld().level.player->health > 0 && seconds < 60.0) {
            testWorld().deltaTime = 1.0 / 60.0;
            updateScene(testWorld(), testSession());
            idleStep(testWorld());
            seconds += testWorld().deltaTime;
            if (firstPoint < 0.0 && testWorld().level.player->health < 10) firstPoint = seconds;
        }
        lostIn[&c - cases] = seconds - firstPoint;
        std::printf("%s: the ten points in %.2f s of touching\n", difficultyName(c.difficulty), seconds - firstPoint);
    }
    EXPECT_GE(lostIn[0], 6.0) << "standard";
    EXPECT_GT(lostIn[1], lostIn[0] * 4.0 / 3.0) << "gentle";
    EXPECT_LT(lostIn[2], lostIn[0]) << "relentless";
    EXPECT_GE(lostIn[2], 3.0) << "relentless";
    // Level 1 proven during a relentless game: the proof plays the standard game in a World of its
    // own and passes, and the game's World stays as it was.
    testWorld().game.difficulty = Difficulty::Relentless;
    GameFolder folder;
    EXPECT_EQ(proveInPlay("Brelt/level1.blt",
                          proofRoutes(testing_support::fileText(std::string(BRELT_SOURCE_DIR) + "/tools/content/level1.map"))),
              "");
    EXPECT_EQ(testWorld().game.difficulty, Difficulty::Relentless);
}
