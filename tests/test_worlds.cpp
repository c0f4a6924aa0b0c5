// Worlds apart: a game's simulation is a value of its own, so two played at once on two threads
// (a maze proven beside the game) each end as they would alone.
#include "support/TestSupport.h"

#include "app/App.h"
#include "gameplay/Gameplay.h"
#include "maze/Maze.h"
#include "scene/Scene.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>
#include <thread>

using namespace brelt;
using testing_support::fileText;
using testing_support::GameFolder;

namespace {

std::vector<glm::vec2> routeOf(const std::string& mapFile) {
    std::vector<glm::vec2> route;
    for (const maze::RoutePoint& p : maze::mapRoute(fileText(mapFile))) route.emplace_back(p.x, p.z);
    return route;
}

// How a level sprinted by the proof's person ended, in a World of its own.
struct Ending {
    RoutePlay play;
    glm::vec3 at{0.0f};
    int health = 0;
    std::size_t enemiesLeft = 0;
};

Ending sprinted(const std::string& levelFile, const std::vector<glm::vec2>& route) {
    OwnWorld world;
    world->level.unseen = true;
    loadLevel(*world, levelFile);
    Ending ending;
    ending.play = playRoute(*world, route, true);
    ending.at = world->level.player->position;
    ending.health = world->level.player->health;
    ending.enemiesLeft = world->level.enemies.size();
    return ending;
}

// To the bit: the same end, at the same time on the rules' clock, in the same place.
void expectSameEnding(const Ending& alone, const Ending& together, const char* what) {
    EXPECT_EQ(together.play.phase, alone.play.phase) << what;
    EXPECT_EQ(together.play.cause, alone.play.cause) << what;
    EXPECT_EQ(together.play.seconds, alone.play.seconds) << what;
    EXPECT_EQ(together.play.nearestDarkness, alone.play.nearestDarkness) << what;
    EXPECT_EQ(together.play.shots, alone.play.shots) << what;
    EXPECT_EQ(together.play.misses, alone.play.misses) << what;
    EXPECT_EQ(together.at, alone.at) << what;
    EXPECT_EQ(together.health, alone.health) << what;
    EXPECT_EQ(together.enemiesLeft, alone.enemiesLeft) << what;
}

} // namespace

// Level 1 and maze 42 proven on two threads at once, each in its World: each ends as it does alone,
// and neither is the other (a creature's touch noted in the wrong World, a body in the wrong
// physics world or a model imported over another would show here; ThreadSanitizer runs it too).
TEST(Worlds, TwoProofsOnTwoThreadsEndAsEachDoesAlone) {
    GameFolder folder;
    // The game's own World, level 1 loaded and played a moment: making and proving a maze leaves it
    // as it is, every body in its physics world.
    testing_support::GameWorld game;
    World& played = testing_support::testWorld();
    loadLevel(played, levelPath(1));
    for (int frame = 0; frame < 30; ++frame) stepGame(played, 1.0 / 60.0, FrameActions{});
    const glm::vec3 playerAt = played.level.player->position, darknessAt = played.level.darkness->position;
    const int bodies = played.physics.dynamicsWorld->getNumCollisionObjects();
    const double seconds = played.game.seconds;
    std::string mazeFile;
    ASSERT_EQ(writeProvenMaze(42, 0, folder.path() + "/maze", mazeFile), "");
    EXPECT_EQ(played.level.player->position, playerAt);
    EXPECT_EQ(played.level.darkness->position, darknessAt);
    EXPECT_EQ(played.physics.dynamicsWorld->getNumCollisionObjects(), bodies);
    EXPECT_EQ(played.game.seconds, seconds);
    EXPECT_EQ(played.game.phase, GamePhase::Playing);

    const std::string levelOne = levelPath(1);
    const std::vector<glm::vec2> levelRoute = routeOf(std::string(BRELT_SOURCE_DIR) + "/tools/content/level1.map");
    const std::vector<glm::vec2> mazeRoute = routeOf(folder.path() + "/maze/maze42.map");

    const Ending levelAlone = sprinted(levelOne, levelRoute);
    const Ending mazeAlone = sprinted(mazeFile, mazeRoute);
    ASSERT_EQ(levelAlone.play.phase, GamePhase::Won);
    ASSERT_EQ(mazeAlone.play.phase, GamePhase::Won);
    ASSERT_NE(levelAlone.play.seconds, mazeAlone.play.seconds) << "two different plays";

    Ending levelTogether, mazeTogether;
    std::thread levelThread([&] { levelTogether = sprinted(levelOne, levelRoute); });
    std::thread mazeThread([&] { mazeTogether = sprinted(mazeFile, mazeRoute); });
    levelThread.join();
    mazeThread.join();
    expectSameEnding(levelAlone, levelTogether, "level 1");
    expectSameEnding(mazeAlone, mazeTogether, "maze 42");
}
