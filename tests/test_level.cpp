// The level loader: the description file's format, as a table of small level files, and the
// fatal cases of broken files.
#include "support/TestSupport.h"

#include "app/App.h"
#include "gpu/Gpu.h"
#include "maze/Maze.h"
#include "scene/Scene.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>
#include <sstream>

using namespace brelt;
using testing_support::testWorld;
using testing_support::GameFolder;
using testing_support::GameWorld;

namespace {

// Turns small level texts into loaded levels and compares what comes out: one line of text, object
// counts, or a process's exit code and output. The good cases write a text into a temporary game
// folder, load it into the shared testWorld() and read the result back through summary(). The
// broken cases go through probe() instead, because a refused file ends the process that loads it.
// The folder has to hold its files before the load, and a world has to exist before anything reads
// testWorld().level. The example lines are the common base from which the format cases are built
// by moving, adding or re-ending lines.
const std::vector<std::string> example = {"playerpos", "0", "2", "0", "hAngle", "3.14159", "vAngle", "0",
                                          "darknesspos", "-30", "2", "-30", "enemycount", "2", "enemypos",
                                          "10", "5", "4", "-8", "5", "12"};

// What a loaded level amounts to, as text for easy comparison.
std::string summary() {
    // The stream's default of six significant digits lets 3.14159 come back as written in the file
    // and prints whole floats without a decimal point.
    std::ostringstream out;
    out << "player " << testWorld().level.player->position.x << " " << testWorld().level.player->position.y << " " << testWorld().level.player->position.z;
    out << " angles " << testWorld().horizontalAngle << " " << testWorld().verticalAngle;
    out << " darkness " << testWorld().level.darkness->position.x << " " << testWorld().level.darkness->position.y << " " << testWorld().level.darkness->position.z;
    // Enemies are written in list order with their own number, so a changed order or numbering
    // changes the text as well as a changed position does.
    for (scene::Enemy* e : testWorld().level.enemies) {
        // The position is taken from the physics body, so the text shows where the enemy really
        // stands, not what the file asked for.
        const btVector3 o = e->body()->getWorldTransform().getOrigin();
        out << " enemy" << e->number << " " << o.x() << " " << o.y() << " " << o.z();
    }
    return out.str();
}

// Each call makes its own folder and world, so one case cannot change the next. The world is
// declared after the folder and is therefore destroyed before it; the result is plain text and
// outlives both.
std::string load(const std::string& text) {
    GameFolder folder;
    folder.write("Brelt/level1.blt", text);
    GameWorld world;
    loadLevel(testWorld(), levelPath(1));
    return summary();
}

// The end goes after every line, the last included, so text appended to the result starts on a
// line of its own.
std::string join(const std::vector<std::string>& lines, const std::string& end) {
    std::string text;
    for (const auto& l : lines) text += l + end;
    return text;
}

} // namespace

// The text alone, without a world: what it says, in the file's order, and the first error with
// its line (a later one is not reported over it).
TEST(LevelText, ReadsTheDescriptionAndTheFirstError) {
    LevelDescription level;
    std::string error;
    ASSERT_TRUE(readLevelText("example", join(example, "\n"), level, error)) << error;
    EXPECT_EQ(level.player, glm::vec3(0, 2, 0));
    EXPECT_EQ(level.darkness, glm::vec3(-30, 2, -30));
    EXPECT_FLOAT_EQ(level.horizontalAngle, 3.14159f);
    EXPECT_EQ(level.enemies, (std::vector<glm::vec3>{{10, 5, 4}, {-8, 5, 12}}));
    // In the example the enemy block comes after both positions, so the flag is false; the next
    // text puts it before both.
    EXPECT_FALSE(level.enemiesFirst);
    // The same level and error objects are used again on purpose: values left by the first read
    // must not show through in the second.
    ASSERT_TRUE(readLevelText("short", "enemycount\n1\nenemypos\n1\n2\n3\nplayerpos\n0\n0\n0\ndarknesspos\n0\n0\n0",
                              level, error));
    EXPECT_TRUE(level.enemiesFirst);
    // NaN stands for a key that the text does not give. The first read left 3.14159 here, so the
    // reader has to overwrite it.
    EXPECT_TRUE(std::isnan(level.horizontalAngle));
    EXPECT_FALSE(readLevelText("bad", "playerpos\n0\nx\n0\nplayerpos\n", level, error));
    EXPECT_EQ(error, "Level file bad line 3: \"playerpos\" needs a number from -100000 to 100000, found \"x\"");
}

TEST(LevelLoader, ExampleFileBuildsTheLevel) {
    // The file puts both enemies at height 5, yet their bodies stand at height 1 after loading;
    // the player and the darkness keep the height they are given.
    EXPECT_EQ(load(join(example, "\n")),
              "player 0 2 0 angles 3.14159 0 darkness -30 2 -30 enemy0 10 1 4 enemy1 -8 1 12");
}

// Every enemy draws the same figure and sphere from one import: one set of GL buffers, which
// stays while any enemy still uses it (a shot enemy is deleted mid-game).
TEST(LevelLoader, EnemiesShareOneSetOfBuffers) {
    GameFolder folder;
    folder.write("Brelt/level1.blt", "playerpos\n0\n2\n0\ndarknesspos\n-30\n2\n-30\nenemycount\n3\nenemypos\n"
                                     "10\n5\n4\n-8\n5\n12\n0\n5\n20\n");
    GameWorld world;
    loadLevel(testWorld(), levelPath(1));
    ASSERT_EQ(testWorld().level.enemies.size(), 3u);
    // Raw pointers on purpose: an extra owner held by the test would keep the geometry alive and
    // spoil the last check.
    const MeshGeometry* figure = testWorld().level.enemies[0]->bodyMesh->geometry.get();
    const MeshGeometry* sphere = testWorld().level.enemies[0]->sphereMesh->geometry.get();
    EXPECT_NE(figure, sphere);
    for (scene::Enemy* e : testWorld().level.enemies) {
        EXPECT_EQ(e->bodyMesh->geometry.get(), figure);
        EXPECT_EQ(e->sphereMesh->geometry.get(), sphere);
    }
    // Drawing comes before the buffer names are read, since glIsBuffer says true only for a name
    // that has been bound at least once.
    for (const MeshGeometry* geometry : {figure, sphere}) drawGeometry(*geometry);
    // The names are copied as plain numbers because figure and sphere dangle once the last enemy
    // is deleted, while glIsBuffer can still be asked about a number.
    const GLuint buffers[] = {figure->buffers->position, sphere->buffers->position};
    for (int shot = 0; shot < 2; ++shot) {
        // Detach must come before delete: a Bullet world keeps plain pointers to its bodies and
        // does not own them. The erase then drops the list's own stale pointer, so that index 0 is
        // the next living enemy.
        testWorld().level.enemies[0]->detach(testWorld().physics.dynamicsWorld);
        delete testWorld().level.enemies[0];
        testWorld().level.enemies.erase(testWorld().level.enemies.begin());
        for (GLuint buffer : buffers) EXPECT_TRUE(glIsBuffer(buffer)) << "after " << shot + 1 << " deleted";
        // With three enemies, two and then one are left here. Drawing through a survivor shows
        // that the shared buffers still work, not merely that their names exist.
        for (const scene::Mesh* mesh : {testWorld().level.enemies[0]->bodyMesh, testWorld().level.enemies[0]->sphereMesh})
            drawGeometry(*mesh->geometry);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    testWorld().level.enemies[0]->detach(testWorld().physics.dynamicsWorld);
    delete testWorld().level.enemies[0];
    testWorld().level.enemies.clear();
    for (GLuint buffer : buffers) EXPECT_FALSE(glIsBuffer(buffer)) << "the last enemy frees them";
}

// A level's models are named after its file; another level file loads in place of the one before
// by the same call, after an unload that leaves only the free sphere in the world.
TEST(LevelLoader, AnotherLevelFileLoadsInPlaceOfTheOneBefore) {
    const struct {
        const char* file;
        const char* prefix;
    } names[] = {
        {"Brelt/level1.blt", "Brelt/OBJ/Level1/level1_"},
        {"/home/me/mazes/maze42.blt", "/home/me/mazes/OBJ/Maze42/maze42_"},
        {"castle", "OBJ/Castle/castle_"},
        {"dir.v2/tower", "dir.v2/OBJ/Tower/tower_"},
    };
    // The prefix is the file's folder, then "OBJ/", the name with its first letter raised, and the
    // plain name with "_". A dot in a folder name does not count as an extension, and a file
    // without a folder gets no leading slash: "castle" gives "OBJ/Castle/castle_".
    for (const auto& n : names) EXPECT_EQ(maze::levelModelPrefix(n.file), n.prefix) << n.file;

    GameFolder folder;
    folder.write("Brelt/mazes/OBJ/Maze/maze_walls.obj", testing_support::boxObj(-20, 0, 40, 40, 12, 41, "wall"));
    folder.write("Brelt/mazes/OBJ/Maze/maze_floor.obj", testing_support::boxObj(-20, -1, 3, 40, 0, 41, "floor"));
    // A model file with nothing but a comment holds no triangles. Crates may be like that, and
    // crateMeshes then stays empty.
    folder.write("Brelt/mazes/OBJ/Maze/maze_crates.obj", "# this maze has no crates at all, only walls and a floor\n");
    folder.write("Brelt/mazes/OBJ/Maze/maze_finish.obj", testing_support::boxObj(30, 0, 35, 31, 1, 36, "finish"));
    folder.write("Brelt/mazes/maze.blt", "playerpos\n3\n5\n7\ndarknesspos\n-50\n5\n7\nenemycount\n1\nenemypos\n9\n5\n20\n");
    GameWorld world;
    loadLevel(testWorld(), levelPath(1));
    EXPECT_EQ(testWorld().level.file, "Brelt/level1.blt");
    // The second level has a single enemy, so starting with more than one makes any enemy left
    // behind by the unload visible.
    EXPECT_GT(testWorld().level.enemies.size(), 1u);
    unloadLevel(testWorld());
    EXPECT_EQ(testWorld().physics.dynamicsWorld->getNumCollisionObjects(), 1) << "only the free sphere stays";
    // The player is null between unload and load, so summary() may not be called here: it reads
    // the player's position without a check.
    EXPECT_EQ(testWorld().level.player, nullptr);
    EXPECT_TRUE(testWorld().level.enemies.empty() && testWorld().level.wallMeshes.empty() && testWorld().level.crateMeshes.empty());

    loadLevel(testWorld(), "Brelt/mazes/maze.blt");
    EXPECT_EQ(testWorld().level.file, "Brelt/mazes/maze.blt");
    EXPECT_EQ(testWorld().level.playerStart, glm::vec3(3, 5, 7));
    const std::string loaded = summary();
    // The maze file sets no angles, so the text is compared in two pieces, up to " angles" and
    // from " darkness" on.
    EXPECT_EQ(loaded.substr(0, loaded.find(" angles")), "player 3 5 7");
    EXPECT_EQ(loaded.substr(loaded.find(" darkness")), " darkness -50 5 7 enemy0 9 1 20");
    ASSERT_EQ(testWorld().level.wallMeshes.size(), 1u);
    EXPECT_TRUE(testWorld().level.crateMeshes.empty());
    // walls, floor, the enemy, the player and the free sphere
    EXPECT_EQ(testWorld().physics.dynamicsWorld->getNumCollisionObjects(), 5);
}

// Each object with a body owns it: detaching every object leaves only the free sphere in the world,
// attaching them again gives the same world back (the floor under the player is solid again).
TEST(LevelLoader, ObjectsAttachAndDetachTheirOwnBodies) {
    GameWorld world;
    loadLevel(testWorld(), levelPath(1));
    // The enemies go in first and are counted separately by the list's size; levelBodies counts
    // only walls, floors and crates.
    std::vector<scene::SceneObject*> owners(testWorld().level.enemies.begin(), testWorld().level.enemies.end());
    int levelBodies = 0;
    for (const auto* list : {&testWorld().level.wallMeshes, &testWorld().level.floorMeshes, &testWorld().level.crateMeshes})
        for (scene::Mesh* mesh : *list) {
            owners.push_back(mesh);
            // The comparison adds 1 or 0. A mesh without a static body still joins the owners, so
            // attach and detach are called on it too.
            levelBodies += mesh->staticBody != nullptr;
        }
    owners.push_back(testWorld().level.player);
    // Guards the sum below, which would also hold if no wall, floor or crate had a body at all.
    ASSERT_GT(levelBodies, 0);
    btDiscreteDynamicsWorld* dynamics = testWorld().physics.dynamicsWorld;
    const int loaded = dynamics->getNumCollisionObjects();
    EXPECT_EQ(loaded, levelBodies + int(testWorld().level.enemies.size()) + 1 /* player */ + 1 /* free sphere */);
    // Casts a ray 50 units straight down from the player's position and reports whether it hits
    // anything. The lambda reads the position at each call, and needs the player object to exist
    // even while its body is detached.
    const auto floorBelowPlayer = [&] {
        const btVector3 eye(testWorld().level.player->position.x, testWorld().level.player->position.y, testWorld().level.player->position.z);
        btCollisionWorld::ClosestRayResultCallback ray(eye, eye - btVector3(0, 50, 0));
        dynamics->rayTest(ray.m_rayFromWorld, ray.m_rayToWorld, ray);
        return ray.hasHit();
    };
    EXPECT_TRUE(floorBelowPlayer());
    for (scene::SceneObject* object : owners) object->detach(dynamics);
    EXPECT_EQ(dynamics->getNumCollisionObjects(), 1);
    EXPECT_FALSE(floorBelowPlayer());
    // Attaching in the same order must restore the exact count: a body added twice or forgotten
    // would show in the next line.
    for (scene::SceneObject* object : owners) object->attach(dynamics);
    EXPECT_EQ(dynamics->getNumCollisionObjects(), loaded);
    EXPECT_TRUE(floorBelowPlayer());
}

TEST(LevelLoader, FormatCases) {
    // The variants are compared with what the plain example loads to, and
    // ExampleFileBuildsTheLevel pins that text itself.
    const std::string expected = load(join(example, "\n"));
    // Entries 8 to 11 are "darknesspos" and its three numbers. They move to the front, followed by
    // the player and angle lines (0 to 7) and then the enemies (12 onwards).
    std::vector<std::string> reordered(example.begin() + 8, example.begin() + 12);
    reordered.insert(reordered.end(), example.begin(), example.begin() + 8);
    reordered.insert(reordered.end(), example.begin() + 12, example.end());
    std::vector<std::string> withLights = example;
    // The light lines claim 3 lights but give one position and a blank line. They still load,
    // since neither the keys nor the numbers after them are read as part of the level.
    withLights.insert(withLights.begin() + 8, {"lightcount", "3", "lightpos", "1", "2", "3", ""});
    // This gives "vAngle" a second time, after the example's 0, and the later 0.5 wins. A repeated
    // angle is allowed, while a repeated position block is fatal.
    std::string noFinalLineEnd = join(example, "\n") + "vAngle\n0.5";

    const struct {
        const char* name;
        std::string text;
        std::string expected;
    } cases[] = {
        {"keys in another order", join(reordered, "\n"), expected},
        {"CRLF line ends", join(example, "\r\n"), expected},
        {"CR line ends", join(example, "\r"), expected},
        {"a byte-order mark first", "\xEF\xBB\xBF" + join(example, "\n"), expected},
        {"blanks after keys and numbers", join(example, " \t\n"), expected},
        {"light keys change nothing", join(withLights, "\n"), expected},
        {"last line without line end", noFinalLineEnd,
         "player 0 2 0 angles 3.14159 0.5 darkness -30 2 -30 enemy0 10 1 4 enemy1 -8 1 12"},
        {"enemypos without enemycount", "playerpos\n1\n2\n3\ndarknesspos\n4\n5\n6\nenemypos\n7\n8\n9\n",
         "player 1 2 3 angles 0 0 darkness 4 5 6"},
        {"enemycount 0", "playerpos\n1\n2\n3\nenemycount\n0\nenemypos\ndarknesspos\n4\n5\n6\n",
         "player 1 2 3 angles 0 0 darkness 4 5 6"},
        {"number forms and blanks before them", "playerpos\n  1.5\n0\n-2e1\ndarknesspos\n+4\n.5\n6.\n",
         "player 1.5 0 -20 angles 0 0 darkness 4 0.5 6"},
        {"unknown and misspelt lines skipped", "Playerpos\nhangle\n9\nplayerpos\n1\n2\n3\ndarknesspos\n4\n5\n6\n",
         "player 1 2 3 angles 0 0 darkness 4 5 6"},
    };
    // Without "enemycount" the enemy block counts as empty, so the 7, 8 and 9 after "enemypos" are
    // passed over like unknown lines. The misspelt "hangle" is passed over in the same way
    // together with its 9, which leaves the angle at 0.
    for (const auto& c : cases) EXPECT_EQ(load(c.text), c.expected) << c.name;
}

TEST(LevelLoader, BrokenFilesAreFatal) {
    const std::string playerLine = "playerpos\n0\n5\n0\n", dark = "darknesspos\n0\n5\n40\n";
    const struct {
        const char* name;
        std::string text;
        // Only a part of the output has to match. A block of 2 enemies needs six numbers, so the
        // five given run past the end, and an overlong value is quoted cut short with dots.
        std::string message;
    } cases[] = {
        {"no playerpos", dark, "Level file Brelt/level1.blt: no \"playerpos\""},
        {"PlayerPos is not a key", "PlayerPos\n0\n5\n0\n" + dark, "no \"playerpos\""},
        {"playerpos in two words", "player pos\n0\n5\n0\n" + dark, "no \"playerpos\""},
        {"no darknesspos", playerLine, "Level file Brelt/level1.blt: no \"darknesspos\""},
        {"negative enemycount", playerLine + dark + "enemycount\n-2\nenemypos\n",
         "line 10: \"enemycount\" needs a whole number from 0 to 1000, found \"-2\""},
        {"enemycount above the bound", playerLine + dark + "enemycount\n1001\n", "from 0 to 1000, found \"1001\""},
        {"enemycount in exponent form", playerLine + dark + "enemycount\n1e6\n", "from 0 to 1000, found \"1e6\""},
        {"enemycount of ten million digits", playerLine + dark + "enemycount\n" + std::string(10000000, '9') + "\n",
         "from 0 to 1000, found \"9999999999999999999999999999999999999999...\""},
        {"enemypos block past the end", playerLine + dark + "enemycount\n2\nenemypos\n1\n5\n1\n2\n5\n",
         "line 11: \"enemypos\" block of 2 enemies runs past the end of the file"},
        {"more enemycount than positions", playerLine + dark + "enemycount\n100\nenemypos\n1\n2\n3\n",
         "\"enemypos\" block of 100 enemies runs past the end of the file"},
        {"player height nan", "playerpos\n0\nnan\n0\n" + dark,
         "line 3: \"playerpos\" needs a number from -100000 to 100000, found \"nan\""},
        {"player x inf", "playerpos\ninf\n5\n0\n" + dark, "line 2: \"playerpos\" needs a number"},
        {"player x 1e39", "playerpos\n1e39\n5\n0\n" + dark, "found \"1e39\""},
        {"player x of twenty digits", "playerpos\n99999999999999999999\n5\n0\n" + dark,
         "found \"99999999999999999999\""},
        {"player x beyond the limit", "playerpos\n100000.5\n5\n0\n" + dark, "found \"100000.5\""},
        {"blank value", "playerpos\n\n5\n0\n" + dark, "line 2: \"playerpos\" needs a number from -100000 to 100000, found \"\""},
        {"text after a number", "playerpos\n1.5abc\n5\n0\n" + dark, "found \"1.5abc\""},
        {"darkness z a word", playerLine + "darknesspos\n0\n5\nfar\n", "line 8: \"darknesspos\" needs a number"},
        {"hAngle nan", playerLine + dark + "hAngle\nnan\n", "line 10: \"hAngle\" needs a number"},
        {"enemy y inf", playerLine + dark + "enemycount\n1\nenemypos\n1\ninf\n3\n", "line 13: \"enemypos\" needs a number"},
        {"playerpos values past the end", "playerpos\n1\n", "\"playerpos\" block runs past the end of the file"},
        {"second playerpos", playerLine + dark + playerLine, "line 9: second \"playerpos\""},
        {"second darknesspos", playerLine + dark + dark, "line 9: second \"darknesspos\""},
        {"second enemypos", playerLine + dark + "enemycount\n0\nenemypos\nenemypos\n", "line 12: second \"enemypos\""},
    };
    for (const auto& c : cases) {
        GameFolder folder;
        folder.write("Brelt/level1.blt", c.text);
        const auto result = testing_support::probe(folder.path(), "level");
        // The exit code shows that the load was refused but not why, so the message is searched
        // for as well; otherwise a case could pass through a different error.
        EXPECT_EQ(result.exitCode, 255) << c.name << "\n" << result.output;
        EXPECT_NE(result.output.find(c.message), std::string::npos) << c.name << "\n" << result.output;
    }
    // Walls and floor without a triangle mesh (random bytes, or only lines); crates may be empty.
    const struct {
        const char* model;
        std::string text;
    } models[] = {{"walls", std::string(4096, '\x9c')}, {"floor", "v 0 0 0\nv 1 0 0\nl 1 2\n"}};
    for (const auto& m : models) {
        GameFolder folder;
        // Only this one model is replaced; the description and the other models stay as the folder
        // provides them, so the failure can come only from here.
        folder.write(std::string("Brelt/OBJ/Level1/level1_") + m.model + ".obj", m.text);
        const auto result = testing_support::probe(folder.path(), "level");
        EXPECT_EQ(result.exitCode, 255) << m.model << "\n" << result.output;
        // The output has to name the model's path, so that whoever reads it knows which file to
        // mend.
        EXPECT_NE(result.output.find(std::string("Brelt/OBJ/Level1/level1_") + m.model + ".obj"), std::string::npos)
            << result.output;
    }
    {
        GameFolder folder;
        folder.write("Brelt/OBJ/Level1/level1_crates.obj", "# this level has no crates at all, only walls and a floor\n");
        // The smallest description that loads: a player and a darkness position, with no angles
        // and no enemies. Together with the empty crates it must end with exit code 0.
        folder.write("Brelt/level1.blt", playerLine + dark);
        EXPECT_EQ(testing_support::probe(folder.path(), "level").exitCode, 0);
    }
    GameFolder folder;
    // A new folder comes with its own level1.blt, so the file has to be removed to reach the case
    // where it cannot be opened.
    folder.remove("Brelt/level1.blt");
    const auto missing = testing_support::probe(folder.path(), "level");
    EXPECT_EQ(missing.exitCode, 255);
    EXPECT_NE(missing.output.find("Failed to open level file Brelt/level1.blt"), std::string::npos);
}
