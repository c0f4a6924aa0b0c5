// The game's own mazes: made from a seed the same way everywhere, proven before they are used, a
// failing seed replaced by the next of a fixed sequence, and played by the real level loader.
#include "support/TestSupport.h"

#include "app/App.h"
#include "gameplay/Gameplay.h"
#include "maze/Maze.h"
#include "render/Render.h"
#include "scene/Scene.h"
#include "ui/Ui.h"

#include <btBulletDynamicsCommon.h>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>

using namespace brelt;
using testing_support::testSession;
using testing_support::testWorld;
using testing_support::boxObj;
using testing_support::fileText;
using testing_support::GameFolder;
using testing_support::GameWorld;
namespace fs = std::filesystem;

namespace {

// Every file under a folder with its bytes, by path relative to the folder.
std::map<std::string, std::string> filesUnder(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream file(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        files[fs::relative(entry.path(), folder).string()] = bytes.str();
    }
    return files;
}

} // namespace

// The same seed gives the same files, twice and on every build: the map of seed 42 is pinned
// here, so a generator that came to depend on the standard library's distributions (whose results
// differ between libraries) or on anything but the seed shows. Another seed gives another maze.
TEST(Mazes, TheSameSeedGivesTheSameLevelAndAnotherSeedAnother) {
    GameFolder folder;
    std::string first, second;
    ASSERT_EQ(writeProvenMaze(42, 0, folder.path() + "/a", first), "");
    ASSERT_EQ(writeProvenMaze(42, 0, folder.path() + "/b", second), "");
    EXPECT_EQ(first, folder.path() + "/a/maze42.blt");
    const auto a = filesUnder(folder.path() + "/a"), b = filesUnder(folder.path() + "/b");
    ASSERT_EQ(a.size(), 6u) << "level file, text map and four models";
    EXPECT_TRUE(a == b);
    for (const char* file : {"maze42.blt", "maze42.map", "OBJ/Maze42/maze42_walls.obj", "OBJ/Maze42/maze42_floor.obj",
                             "OBJ/Maze42/maze42_crates.obj", "OBJ/Maze42/maze42_finish.obj"})
        EXPECT_EQ(a.count(file), 1u) << file;

    const std::string map42 = maze::provenMaze(42, 0).mapText;
    EXPECT_EQ(map42.substr(0, map42.find("\n#P#")),
              "; maze 42, step 0\n"
              "###################################\n"
              "#..E..EC.E........E..E........#####\n"
              "#.#.#.#.#.C.#.###########.#.#E#FFF#\n"
              "#.#...........#.C.....#...#.#..FFF#\n"
              "#.#.#.#.#.#####...#.###.#####.#FFF#");
    EXPECT_NE(maze::provenMaze(43, 0).mapText, map42);
    std::set<std::string> maps;
    for (std::uint64_t seed = 100; seed < 120; ++seed) maps.insert(maze::provenMaze(seed, 0).mapText);
    EXPECT_EQ(maps.size(), 20u) << "twenty seeds, twenty mazes";
}

// A maze is used only if it passes the proof; the seeds whose own candidate fails get the next
// candidate of the fixed sequence, so a seed still always gives the same maze.
TEST(Mazes, AFailingSeedIsReplacedByTheNextOfTheSequence) {
    for (std::uint64_t seed : {5ull, 36ull, 40ull}) {
        const maze::ProvenMaze made = maze::provenMaze(seed, 0);
        EXPECT_EQ(made.candidates, 2) << seed;
        EXPECT_EQ(made.builtFrom, maze::nextMazeSeed(seed)) << seed;
        EXPECT_EQ(made.mapText.rfind("; maze " + std::to_string(seed) + ", step 0 (candidate 2 of its sequence)\n", 0), 0u)
            << made.mapText.substr(0, 60);
        // Its cells are the next candidate's.
        const std::string next = maze::mazeMapText(maze::nextMazeSeed(seed), 0);
        const std::string cells = next.substr(next.find('\n'));
        EXPECT_EQ(made.mapText.substr(made.mapText.find('\n'), cells.size()), cells) << seed;
    }
    for (std::uint64_t seed = 0; seed < 40; ++seed) {
        const maze::ProvenMaze made = maze::provenMaze(seed, 0);
        ASSERT_FALSE(made.mapText.empty()) << seed;
        std::string refusal;
        EXPECT_TRUE(maze::buildLevel(made.mapText, "", "", maze::LevelRules::Maze, false, &refusal)) << seed << ": " << refusal;
        if (made.candidates == 1) {
            EXPECT_EQ(made.builtFrom, seed);
        }
    }
}

namespace {
std::vector<glm::vec2> routeOf(const std::string& mapText, double strayShare = personStrayShare,
                               maze::Walker walker = maze::Walker::Knowing) {
    std::vector<glm::vec2> route;
    for (const maze::RoutePoint& p : maze::mapRoute(mapText, strayShare, walker)) route.emplace_back(p.x, p.z);
    return route;
}

// Both ways a proof plays: the first-time person's and the knowing one's.
ProofRoutes routesOf(const std::string& mapText, double strayShare = personStrayShare) {
    return {routeOf(mapText, strayShare, maze::Walker::FirstTime), routeOf(mapText, strayShare)};
}

// Level 1 as shipped with its darkness started at `darknessX` instead, written into the folder.
void levelOneWithDarknessAt(const GameFolder& folder, const char* darknessX) {
    std::string text = fileText(std::string(BRELT_SOURCE_DIR) + "/Brelt/level1.blt");
    const std::string shipped = "darknesspos\n-310.00\n";
    text.replace(text.find(shipped), shipped.size(), "darknesspos\n" + std::string(darknessX) + "\n");
    folder.write("Brelt/level1.blt", text);
}

const std::string levelOneMap = std::string(BRELT_SOURCE_DIR) + "/tools/content/level1.map";
// The person the proof used to play: saw every creature in sight from any side, aimed at once,
// never missed, walked the middle.
const PersonPace machinePace{1.0, 0.5, 0, float(M_PI), enemyChaseRange};
} // namespace

// The proof in play runs the game's own pieces: level 1 as it ships passes it (sprinting wins
// with the darkness 40 units behind, walking is caught), and it fails a level whose darkness
// starts too near or too far, or a route that runs into a wall (the darkness far enough that time
// runs out first). Each case is level 1 with the darkness or the route changed.
TEST(Mazes, TheProofInPlayPassesLevelOneAndRefusesItChanged) {
    GameFolder folder;
    const ProofRoutes routes = routesOf(fileText(levelOneMap));
    ASSERT_GT(routes.firstTime.size(), 10u);
    const struct {
        const char* darknessX;
        bool intoWall;
        const char* verdict; // how the refusal starts; empty: passes
    } cases[] = {{"-310.00", false, ""},
                 {"-40.00", false, "sprinting it on a first try: caught by the darkness"},
                 {"-280.00", false, "sprinting it on a first try must keep the darkness 40 units behind: won"},
                 {"-900.00", false, "walking it on a first try must be caught by the darkness: won"},
                 {"-3000.00", true, "sprinting it on a first try: still short of the line (stuck)"}};
    for (const auto& c : cases) {
        levelOneWithDarknessAt(folder, c.darknessX);
        // Straight on from the start runs into the wall beyond the first room.
        ProofRoutes tried = routes;
        if (c.intoWall) tried.firstTime = {routes.firstTime[0], {300.0f, routes.firstTime[0].y}};
        const std::string verdict = proveInPlay("Brelt/level1.blt", tried);
        if (*c.verdict) EXPECT_EQ(verdict.substr(0, std::string(c.verdict).size()), c.verdict) << c.darknessX << ": " << verdict;
        else EXPECT_EQ(verdict, "") << c.darknessX;
    }
}

// The proof's person notices a creature only when it sees it within the view's width or hears it
// near, and turns to it at the corners' pace before the aim: one ahead is aimed at at once, one
// beside costs a quarter turn, one behind half a turn, and one behind and out of hearing is
// noticed only once it has come near. The person stands looking along +z on an open floor; the
// seconds to the first shot tell.
TEST(Mazes, TheProofsPersonTurnsToACreatureBeforeItsAim) {
    const double aim = personAimSeconds, quarter = personQuarterTurnSeconds;
    const struct {
        const char* where;
        float x, z;
        double firstShot;
    } cases[] = {{"ahead", 10, 22, aim},
                 {"on the left", 18, 10, quarter + aim},
                 {"behind", 10, 2, 2 * quarter + aim},
                 {"behind, out of hearing", 10, -10, (20.0 - personHearingRange) / enemySpeed + 2 * quarter + aim}};
    for (const auto& c : cases) {
        GameFolder folder;
        folder.write("Brelt/OBJ/Level1/level1_walls.obj", boxObj(-20, 0, 60, 40, 12, 61, "wall"));
        folder.write("Brelt/OBJ/Level1/level1_floor.obj", boxObj(-20, -1, -60, 40, 0, 61, "floor"));
        folder.write("Brelt/OBJ/Level1/level1_crates.obj", boxObj(-19, 0, 50, -18, 1, 51, "crate"));
        folder.write("Brelt/OBJ/Level1/level1_finish.obj", boxObj(-19, 0, 55, -18, 1, 56, "finish"));
        folder.write("Brelt/level1.blt", "playerpos\n10\n5\n10\nhAngle\n0\nvAngle\n0\ndarknesspos\n10\n5\n-300\n"
                                         "enemycount\n1\nenemypos\n" + std::to_string(c.x) + "\n9\n" + std::to_string(c.z) + "\n");
        GameWorld world;
        testWorld().level.unseen = true;
        loadLevel(testWorld(), "Brelt/level1.blt");
        double seconds = 0.0, firstShot = -1.0, mostTurn = 0.0;
        // Standing at the start, the person has nowhere to go but the creature to face.
        playRoute(testWorld(), {{10.0f, 10.0f}, {10.0f, 10.2f}}, true, PersonPace{personAimSeconds, personQuarterTurnSeconds, 0},
                  [&](const FrameActions& actions) {
                      if (firstShot < 0.0 && actions.fire) firstShot = seconds;
                      if (firstShot < 0.0) mostTurn = std::max(mostTurn, std::fabs(double(actions.turn.x)));
                      seconds += proofFrameMicroseconds / 1e6;
                      if (seconds > 8.0) testWorld().game.phase = GamePhase::Lost; // seen enough: ends the play
                  });
        EXPECT_NEAR(firstShot, c.firstShot, 0.15) << c.where;
        // At most a quarter turn in 0.75 s in any frame (and a little for following the creature).
        EXPECT_LE(mostTurn, M_PI / 2 / quarter / 60.0 + 0.01) << c.where;
        unloadLevel(testWorld());
        testWorld().level.unseen = false;
    }
}

// The proof plays at a person's pace: slower to aim, a miss in three shots, slower at corners, and a
// way that strays off the middle of the corridors by up to a third of their width. Level 1 with the darkness 224 units away
// (about where it was tuned for the machine-like person) passes at that person's pace and is
// refused at a person's.
TEST(Mazes, TheProofPlaysAtAPersonsPace) {
    GameFolder folder;
    levelOneWithDarknessAt(folder, "-220.00");
    const std::string mapText = fileText(levelOneMap);
    const auto sprint = [&](const PersonPace& pace, double stray) {
        GameWorld world;
        testWorld().level.unseen = true;
        loadLevel(testWorld(), "Brelt/level1.blt");
        const RoutePlay play = playRoute(testWorld(), routeOf(mapText, stray), true, pace);
        EXPECT_EQ(play.phase, GamePhase::Won);
        unloadLevel(testWorld());
        testWorld().level.unseen = false;
        return play;
    };
    const RoutePlay machine = sprint(machinePace, 0.0);
    // Slower to aim and slower at corners, the sprint takes longer; a miss in three shots fires
    // one shot in three beside the mark. (What a miss costs depends on where the creatures have
    // gone meanwhile: not always time.) All of it together costs the sprinter much ground.
    EXPECT_GT(sprint({personAimSeconds, 0.5, 0}, 0.0).seconds, machine.seconds + 1.0) << "aiming for 1.5 s";
    EXPECT_GT(sprint({1.0, personQuarterTurnSeconds, 0}, 0.0).seconds, machine.seconds + 1.0) << "0.75 s a turn";
    const RoutePlay missing = sprint({1.0, 0.5, personShotsPerMiss}, 0.0);
    EXPECT_EQ(machine.misses, 0);
    EXPECT_GE(missing.misses, 2);
    EXPECT_EQ(missing.misses, missing.shots / personShotsPerMiss) << missing.shots << " shots";
    EXPECT_LT(sprint(PersonPace{}, personStrayShare).nearestDarkness, machine.nearestDarkness - 20.0) << "a person";

    // Off the middle: no point further than a third of a corridor across (and along, at a corner),
    // most of them well off it.
    const std::vector<glm::vec2> middle = routeOf(mapText, 0.0), strayed = routeOf(mapText);
    ASSERT_EQ(middle.size(), strayed.size());
    int wellOff = 0;
    for (size_t i = 0; i < middle.size(); ++i) {
        const glm::vec2 off = glm::abs(strayed[i] - middle[i]);
        EXPECT_LE(std::max(off.x, off.y), 8.0f / 3.0f + 1e-3f) << "point " << i;
        wellOff += std::max(off.x, off.y) > 1.9f;
    }
    EXPECT_GT(wellOff, int(middle.size()) / 2);
    EXPECT_EQ(strayed.front(), middle.front()) << "from the start";

    const struct {
        const char* person;
        PersonPace pace;
        double stray;
        const char* verdict;
    } cases[] = {{"the machine", machinePace, 0.0, ""},
                 {"a person", PersonPace{}, personStrayShare,
                  "sprinting it on a first try: caught by the darkness"}};
    for (const auto& c : cases) {
        const std::string verdict = proveInPlay("Brelt/level1.blt", routesOf(mapText, c.stray), ProofRules::Race, c.pace);
        EXPECT_EQ(verdict.substr(0, std::string(c.verdict).size()), c.verdict) << c.person << ": " << verdict;
        if (!*c.verdict) {
            EXPECT_EQ(verdict, "") << c.person;
        }
    }
}

// Every maze shown passed the proof in play: a run of mazes from a seed, each written only after
// the game played it out, sprinting to a win and walking into the darkness.
TEST(Mazes, EveryMazeOfARunIsPlayedOutBeforeItIsShown) {
    GameFolder folder;
    std::uint64_t seed = 5;
    for (int step = 0; step < 4; ++step, seed = maze::nextMazeSeed(seed)) {
        std::string file;
        ASSERT_EQ(writeProvenMaze(seed, step, folder.path() + "/run", file), "") << seed;
        EXPECT_EQ(proveInPlay(file, routesOf(fileText(folder.path() + "/run/maze" + std::to_string(seed) + ".map"))), "")
            << seed << " step " << step;
    }
    // Seed 16's own candidate passes the builder's proof but not the game's: one who knows the way
    // wins it sprinting with the darkness far behind, but a person on their first try, finding the
    // way by what they see, is caught. Played out, it is refused, saying so, and the maze shown is
    // the next candidate of the sequence.
    const maze::ProvenMaze byBuilder = maze::provenMaze(16, 0);
    ASSERT_EQ(byBuilder.candidates, 1);
    folder.write("own/maze16.map", byBuilder.mapText);
    ASSERT_TRUE(maze::buildLevel(byBuilder.mapText, folder.path() + "/own", "maze16", maze::LevelRules::Maze, false));
    const std::string refusal = proveInPlay(folder.path() + "/own/maze16.blt", routesOf(byBuilder.mapText));
    EXPECT_EQ(refusal.rfind("sprinting it on a first try: caught by the darkness after ", 0), 0u) << refusal;
    EXPECT_NE(refusal.find("; one who knows the way, sprinting it, won after "), std::string::npos) << refusal;
    std::string file;
    ASSERT_EQ(writeProvenMaze(16, 0, folder.path() + "/shown", file), "");
    const std::string shown = fileText(folder.path() + "/shown/maze16.map");
    EXPECT_EQ(shown.rfind("; maze 16, step 0 (candidate 2 of its sequence)\n", 0), 0u) << shown.substr(0, 60);
    const std::string next = maze::mazeMapText(maze::nextMazeSeed(16), 0);
    EXPECT_EQ(shown.substr(shown.find('\n'), next.size() - next.find('\n')), next.substr(next.find('\n')));
}

// Seeds as the command line gives them: whole numbers only, up to the largest 64-bit one.
TEST(Mazes, SeedsAreWholeNumbers) {
    const struct {
        const char* text;
        bool valid;
        std::uint64_t seed;
    } cases[] = {{"0", true, 0},
                 {"42", true, 42},
                 {"18446744073709551615", true, 18446744073709551615ull},
                 {"18446744073709551616", false, 0},
                 {"abc", false, 0},
                 {"-1", false, 0},
                 {"4.2", false, 0},
                 {"", false, 0},
                 {"42abc", false, 0},
                 {"000000000000000000042", false, 0}};
    for (const auto& c : cases) {
        std::uint64_t seed = 7;
        EXPECT_EQ(maze::readSeed(c.text, seed), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(seed, c.seed) << c.text;
        }
    }
}

// The maze a seed gives loads as a level: the player at the start looking down the way, the
// enemies, the darkness behind, every body in the world.
TEST(Mazes, AMazeLoadsAsALevel) {
    GameFolder folder;
    std::string file;
    ASSERT_TRUE(maze::writeMaze(maze::provenMaze(7, 0), folder.path() + "/mazes", file));
    GameWorld world;
    loadLevel(testWorld(), file);
    ASSERT_NE(testWorld().level.player, nullptr);
    EXPECT_EQ(testWorld().level.player->position.x, 4.0f);
    EXPECT_GE(testWorld().level.enemies.size(), 1u);
    ASSERT_NE(testWorld().level.darkness, nullptr);
    EXPECT_LT(testWorld().level.darkness->position.x, -12.0f) << "the darkness starts behind the player";
    EXPECT_EQ(testWorld().physics.dynamicsWorld->getNumCollisionObjects(),
              int(testWorld().level.wallMeshes.size() + testWorld().level.floorMeshes.size() + testWorld().level.crateMeshes.size() + testWorld().level.enemies.size()) +
                  2 /* player, free sphere */);
}

// Enter on an end picture: a win leads to the next maze of the run (level 1 into the first), one
// step harder, its seed the next of the sequence; a loss plays the same maze again; a level file
// of the player's is played again after a win too.
TEST(Mazes, AWinLeadsToTheNextMazeOfTheRunAndALossToTheSameAgain) {
    GameFolder folder;
    setenv("XDG_CACHE_HOME", (folder.path() + "/cache").c_str(), 1);
    GameWorld world(true);
    const auto enter = [](GamePhase phase) {
        testWorld().game.phase = phase;
        continueAfterEnd(testWorld(), testSession());
        EXPECT_EQ(testWorld().game.phase, GamePhase::Playing);
    };
    enter(GamePhase::Won);
    ASSERT_TRUE(testSession().run.mazes);
    EXPECT_EQ(testSession().run.number, 1);
    const std::uint64_t first = testSession().run.seed;
    const std::string firstFile = folder.path() + "/cache/brelt/mazes/maze" + std::to_string(first) + ".blt";
    EXPECT_EQ(testWorld().level.file, firstFile);
    const size_t firstEnemies = testWorld().level.enemies.size();

    enter(GamePhase::Lost);
    EXPECT_EQ(testWorld().level.file, firstFile);
    EXPECT_EQ(testSession().run.number, 1);
    EXPECT_EQ(testWorld().level.enemies.size(), firstEnemies);

    enter(GamePhase::Won);
    EXPECT_EQ(testSession().run.number, 2);
    EXPECT_EQ(testSession().run.seed, maze::nextMazeSeed(first));
    EXPECT_EQ(testSession().run.label, "2, seed " + std::to_string(testSession().run.seed));
    EXPECT_EQ(testWorld().level.file, folder.path() + "/cache/brelt/mazes/maze" + std::to_string(testSession().run.seed) + ".blt");
    ASSERT_NE(ui::findBar("Player"), nullptr);
    EXPECT_EQ(ui::findBar("Player")->rows.front().label, "Maze: ");

    // A level file of the player's (here level 1 named on the command line) comes again after a win.
    testSession().levelFile = fs::absolute("Brelt/level1.blt").string();
    testSession().run = RunRecord{};
    playLevel(testWorld(), testSession(), testSession().levelFile);
    enter(GamePhase::Won);
    EXPECT_EQ(testWorld().level.file, testSession().levelFile);
    EXPECT_FALSE(testSession().run.mazes);
    testSession().levelFile.clear();
    unsetenv("XDG_CACHE_HOME");
}

// The same seed gives the same maze, byte for byte, whether it is made at start-up (no physics
// world yet) or inside a run (the game's world with a level in it, which the proof leaves alone).
TEST(Mazes, TheSameSeedGivesTheSameMazeAtStartUpAndInARun) {
    GameFolder folder;
    for (std::uint64_t seed : {5ull, 13ull}) {
        std::string file;
        ASSERT_EQ(testWorld().physics.dynamicsWorld, nullptr);
        ASSERT_EQ(writeProvenMaze(seed, 1, folder.path() + "/start", file), "");
        {
            GameWorld world;
            world.loadLevel();
            StepReport report;
            for (int frame = 0; frame < 30; ++frame) { // a game under way: the world has stepped
                testWorld().deltaTime = 1.0 / 60.0;
                advanceWorld(testWorld(), report);
            }
            btDiscreteDynamicsWorld* const gameWorld = testWorld().physics.dynamicsWorld;
            ASSERT_EQ(writeProvenMaze(seed, 1, folder.path() + "/run", file), "");
            EXPECT_EQ(testWorld().physics.dynamicsWorld, gameWorld) << "the game's world is the game's again";
        }
        EXPECT_TRUE(filesUnder(folder.path() + "/start") == filesUnder(folder.path() + "/run")) << seed;
    }
}

namespace {
// A maze's text map read back: its rows and columns, how far west it reaches, and how many of
// each kind of cell it has.
struct MapShape {
    int rows = 0, columns = 0, west = 0;
    std::map<char, int> cells;
};
MapShape shapeOf(const std::string& mapText) {
    MapShape shape;
    std::istringstream lines(mapText);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("west ", 0) == 0) shape.west = std::stoi(line.substr(5));
        if (line.empty() || (line[0] != '#' && line[0] != '.')) continue;
        ++shape.rows;
        shape.columns = int(line.size());
        for (char c : line) ++shape.cells[c];
    }
    return shape;
}
} // namespace

// A run's mazes grow with its steps, west and in rows, to ten times level 1's floor by step 10
// and no further; the first is level 1's size. The largest keeps what makes a maze worth walking
// (rooms and loops, crates, pits, creatures on the way), its win line where it was, and is proven
// and played out like any other.
TEST(Mazes, ARunsMazeGrowsWithItsStepAndIsProven) {
    const int levelOneFloor = 35 * 11;
    int before = 0;
    for (int step = 0; step <= 12; ++step) {
        const MapShape shape = shapeOf(maze::mazeMapText(99, step));
        const int floor = shape.rows * shape.columns;
        EXPECT_EQ(shape.columns, 35 + shape.west) << "step " << step << ": it grows west of level 1's first column";
        EXPECT_EQ(shape.rows % 2, 1) << step;
        if (step == 0) {
            EXPECT_EQ(floor, levelOneFloor);
        } else if (step <= 10) {
            EXPECT_GT(floor, before) << "step " << step;
        } else {
            EXPECT_EQ(floor, before) << "step " << step << ": no larger than step 10";
        }
        if (step == 10) {
            EXPECT_LE(floor, 10 * levelOneFloor);
            EXPECT_GE(floor, 9 * levelOneFloor);
        }
        before = floor;
    }

    GameFolder folder;
    std::string file;
    ASSERT_EQ(writeProvenMaze(99, 10, folder.path() + "/run", file), "");
    const std::string mapText = fileText(folder.path() + "/run/maze99.map");
    MapShape shape = shapeOf(mapText);
    EXPECT_GE(shape.cells['C'], 8 * 9);
    EXPECT_GE(shape.cells['~'], 2 * 9);
    EXPECT_GE(shape.cells['E'], 6 + 10 / 2);
    EXPECT_GT(shape.cells['.'], shape.rows * shape.columns / 3);
    EXPECT_EQ(proveInPlay(file, routesOf(mapText)), "");
    GameWorld world;
    loadLevel(testWorld(), file);
    ASSERT_NE(testWorld().level.player, nullptr);
    EXPECT_EQ(testWorld().level.player->position.x, 4.0f - 8.0f * float(shape.west)) << "the start in the first column";
    std::istringstream rows(mapText);
    std::string row;
    int finishColumn = -1;
    while (std::getline(rows, row))
        if (row.find('X') != std::string::npos && row[0] == '#') finishColumn = int(row.find('X'));
    EXPECT_EQ(finishColumn - shape.west, 32) << "the finish beyond the win line where level 1 has it";

    // A map's "west" line: a small map moved two columns west, and a line the builder refuses.
    const std::string small = std::string(37, '#') + "\n#P" + std::string(31, '.') + "FFF#\n" + std::string(33, '#') +
                              "FXF#\n" + std::string(33, '#') + "FFF#\n" + std::string(37, '#') + "\n";
    ASSERT_TRUE(maze::buildLevel(small + "west 2\n", folder.path() + "/small", "small", maze::LevelRules::OwnMaze, false));
    unloadLevel(testWorld());
    loadLevel(testWorld(), folder.path() + "/small/small.blt");
    EXPECT_EQ(testWorld().level.player->position.x, 4.0f - 16.0f);
    for (const char* line : {"west -1\n", "west many\n", "west 1001\n"}) {
        std::string refusal;
        EXPECT_FALSE(maze::buildLevel(small + line, "", "", maze::LevelRules::OwnMaze, false, &refusal)) << line;
        EXPECT_NE(refusal.find("\"west N\" needs N from 0 to 1000"), std::string::npos) << refusal;
    }
}

// While a maze of step 10 is made on its own thread the game's frames go on being drawn, level 1
// with the notice of how far the making has got over it; the notice changes as it gets on.
TEST(Mazes, TheWindowDrawsWhileAMazeIsMade) {
    GameFolder folder;
    setenv("XDG_CACHE_HOME", (folder.path() + "/cache").c_str(), 1);
    GameWorld world(true);
    renderFrame(testWorld(), testSession().settings, pictureSwitches()); // its programs made first, as the game's are
    glFinish();
    MazeMaking making;
    making.start(MazeOrder{42, 11, ""});
    int frames = 0, lit = 0;
    std::set<std::string> said;
    std::vector<float> shares;
    while (!making.made()) {
        shares.push_back(making.progressShare());
        ui::showNotice(making.progressLines(), 0.42f, shares.back());
        said.insert(ui::shownNotice().back());
        renderFrame(testWorld(), testSession().settings, pictureSwitches());
        ui::drawBars(testWorld(), testSession().settings);
        std::vector<unsigned char> row(size_t(screenWidth) * 40 * 3);
        glReadPixels(0, int(0.58f * screenHeight) - 40, screenWidth, 40, GL_RGB, GL_UNSIGNED_BYTE, row.data());
        lit += std::count_if(row.begin(), row.end(), [](unsigned char c) { return c > 200; }) > 100;
        ++frames;
    }
    EXPECT_GE(frames, 2);
    EXPECT_GE(lit, frames - 1) << "the notice's letters in the frames drawn meanwhile";
    EXPECT_GE(said.size(), 2u) << "how far it has got, and for how long";
    // The bar under the lines within its length, as far as the play had got when each frame came.
    EXPECT_LE(*std::max_element(shares.begin(), shares.end()), 1.0f);
    EXPECT_GE(*std::min_element(shares.begin(), shares.end()), 0.0f);
    EXPECT_EQ(making.handOver(testSession()), "");
    testSession() = Session{};
    ui::showNotice({}, 0.0f);
    unsetenv("XDG_CACHE_HOME");
}

// Making a maze says how far east the play of the candidate being played out has got: the maze
// made, its first try's sprint crossed the line, all the way; none while its ways are laid out.
TEST(Mazes, MakingAMazeSaysHowFarEastItsPlayHasGot) {
    GameFolder folder;
    MakingProgress progress;
    std::vector<float> seen;
    std::atomic<bool> done{false};
    std::thread watcher([&] {
        while (!done) {
            seen.push_back(progress.playingOut ? progress.eastward.load() : -1.0f);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    std::string file;
    const std::string refused = writeProvenMaze(42, 0, folder.path() + "/made", file, &progress);
    done = true;
    watcher.join();
    ASSERT_EQ(refused, "");
    EXPECT_NEAR(progress.eastward, 1.0f, 0.01f) << "the sprint that proved it reached the line (as of its last step but one)";
    EXPECT_FALSE(progress.playingOut);
    const bool someWay = std::any_of(seen.begin(), seen.end(), [](float share) { return share > 0.0f && share < 1.0f; });
    EXPECT_TRUE(someWay) << "part of the way while it was played out (" << seen.size() << " looks)";
    for (float share : seen) EXPECT_LE(share, 1.0f);
}

// A person on their first try finds the way by what they see: in this small maze the corridor
// from the start runs on east past a turn north and then bends south out of sight, so they follow
// it, see it end and come back to take the turn north (never stepping into the end they saw). The
// one who knows the way turns north at once. Both win; the first try costs the wrong branch.
TEST(Mazes, AFirstTimePersonTakesAWrongBranchAndComesBack) {
    std::vector<std::string> rows(7, std::string(35, '#'));
    for (int c = 10; c <= 30; ++c) rows[1][size_t(c)] = '.';
    rows[2][10] = '.';
    for (int c = 1; c <= 14; ++c) rows[3][size_t(c)] = '.';
    rows[3][1] = 'P';
    rows[4][14] = rows[5][14] = '.';
    for (int r = 1; r <= 5; ++r)
        for (int c = 31; c <= 33; ++c) rows[size_t(r)][size_t(c)] = 'F';
    rows[3][32] = 'X';
    std::string mapText = "; a wrong branch east\n";
    for (const std::string& row : rows) mapText += row + "\n";
    mapText += "darkness -300 32\n";

    const maze::WalkPicture walk = maze::firstTimePicture(mapText);
    ASSERT_GT(walk.firstTimeCells, 0) << "the first-time person reaches the line";
    EXPECT_EQ(walk.shortestCells, 33);
    EXPECT_EQ(walk.firstTimeCells, walk.shortestCells + 8) << "four cells east past the turn and four back\n" << walk.rows;
    const auto walked = [&](int col, int row) { return walk.rows[size_t(row * 36 + col)] == '+'; };
    EXPECT_TRUE(walked(13, 3) && walked(14, 3)) << walk.rows;
    EXPECT_FALSE(walked(14, 4) || walked(14, 5)) << "the end seen from the bend is not walked into\n" << walk.rows;
    EXPECT_TRUE(walked(10, 2) && walked(20, 1)) << walk.rows;

    GameFolder folder;
    ASSERT_TRUE(maze::buildLevel(mapText, folder.path() + "/branch", "branch", maze::LevelRules::OwnMaze, false));
    const ProofPlays plays =
        playProof(folder.path() + "/branch/branch.blt", routesOf(mapText), ProofRules::Winnable, PersonPace{}, true);
    EXPECT_EQ(plays.refusal, "");
    ASSERT_EQ(plays.firstTimeSprint.phase, GamePhase::Won) << describePlay(plays.firstTimeSprint);
    ASSERT_EQ(plays.knowingSprint.phase, GamePhase::Won) << describePlay(plays.knowingSprint);
    // Eight cells more at a sprint (3.2 s), the turn about at the bend and the corners back.
    const double cost = plays.firstTimeSprint.seconds - plays.knowingSprint.seconds;
    EXPECT_GT(cost, 8 * 8.0 / sprintSpeed + personQuarterTurnSeconds) << describePlay(plays.firstTimeSprint);
    EXPECT_LT(cost, 8 * 8.0 / sprintSpeed + 6 * personQuarterTurnSeconds) << describePlay(plays.firstTimeSprint);
}
