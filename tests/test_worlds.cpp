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

// A maze of step 10 made on its own thread while the game's World is played on this one: until it
// is handed over the session and the game's level are as they were (and the game steps on), then
// the session names the maze, which is byte for byte the one made alone. Given up, a maze being
// made leaves the session as it was.
TEST(Worlds, AMazeMadeOnItsThreadTouchesTheGameOnlyWhenHandedOver) {
    GameFolder folder;
    setenv("XDG_CACHE_HOME", (folder.path() + "/cache").c_str(), 1);
    testing_support::GameWorld game;
    World& played = testing_support::testWorld();
    loadLevel(played, levelPath(1));
    Session session;
    MazeMaking making;
    making.start(MazeOrder{99, 11, ""});
    FrameActions forward;
    forward.moveForward = 1.0f;
    TriggerAfterPause trigger;
    int frames = 0;
    while (!making.made()) {
        const float x = played.level.player->position.x;
        playFrame(played, session, 1.0 / 60.0, forward, trigger);
        EXPECT_GE(played.level.player->position.x, x);
        EXPECT_FALSE(session.run.mazes);
        EXPECT_TRUE(session.levelFile.empty());
        ++frames;
    }
    EXPECT_GT(frames, 0);
    EXPECT_EQ(played.level.file, levelPath(1));
    EXPECT_GT(played.game.seconds, 0.0) << "the game went on meanwhile";
    EXPECT_EQ(making.progressLines().front(), "Making the maze ...");
    ASSERT_EQ(making.handOver(session), "");
    EXPECT_FALSE(making.busy());
    EXPECT_TRUE(session.run.mazes);
    EXPECT_EQ(session.run.seed, 99u);
    EXPECT_EQ(session.run.number, 11);
    EXPECT_EQ(session.levelFile, folder.path() + "/cache/brelt/mazes/maze99.blt");
    EXPECT_EQ(played.level.file, levelPath(1)) << "the game's level stays until the game plays the maze";
    std::string alone;
    ASSERT_EQ(writeProvenMaze(99, 10, folder.path() + "/alone", alone), "");
    EXPECT_EQ(fileText(session.levelFile), fileText(alone));
    EXPECT_EQ(fileText(folder.path() + "/cache/brelt/mazes/maze99.map"), fileText(folder.path() + "/alone/maze99.map"));

    Session untouched;
    making.start(MazeOrder{7, 11, ""});
    EXPECT_TRUE(making.busy());
    making.giveUp();
    EXPECT_FALSE(making.busy());
    EXPECT_EQ(making.handOver(untouched), "No maze was being made");
    EXPECT_FALSE(untouched.run.mazes);
    EXPECT_TRUE(untouched.levelFile.empty());
    unsetenv("XDG_CACHE_HOME");
}
