// The generated content: level 1 loads with the game's loader, every model, texture, picture
// and sound is what the game needs, and the generator is reproducible and refuses bad maps.
#include "support/TestSupport.h"

#include "app/App.h"
#include "app/Runs.h"
#include "gpu/Gpu.h"
#include "scene/Scene.h"

#include <FreeImage.h>
#include <sndfile.h>
#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <btBulletDynamicsCommon.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "gameplay/Gameplay.h"
#include <gtest/gtest.h>

using namespace brelt;
using testing_support::testSession;
using testing_support::testWorld;
using testing_support::GameFolder;
using testing_support::GameWorld;
namespace fs = std::filesystem;

namespace {
const std::string source = BRELT_SOURCE_DIR;

// Counts the enemies the map text asks for, so the test can hold the loaded level against its
// source. A line starting with "enemy " is one enemy, and each 'E' in a grid row is one more:
// "#E..E#" adds 2. The "darkness" line is left out, and a map that cannot be opened gives 0.
int enemiesInMap() {
    std::ifstream map(source + "/tools/content/level1.map");
    std::string line;
    int count = 0;
    while (std::getline(map, line)) {
        // Comment lines are dropped before counting, since a capital E in their words would pass
        // for an enemy.
        if (line.empty() || line[0] == ';') continue;
        if (line.rfind("enemy ", 0) == 0) ++count;
        else if (line.rfind("darkness", 0) != 0) count += int(std::count(line.begin(), line.end(), 'E'));
    }
    return count;
}

// Runs the generator on the folder `map`, which holds level1.map, and has it write under `out`. A
// refused map comes back as a non-zero exit code with the reason in the output, so callers check
// both.
testing_support::ProcessResult generate(const std::string& map, const std::string& out) {
    return testing_support::run(std::string(BRELT_CONTENTGEN) + " " + map + " " + out);
}
} // namespace

TEST(Content, LevelOneLoadsAsTheMapSays) {
    GameFolder folder;
    GameWorld world;
    loadLevel(testWorld(), levelPath(1));
    // These pointers are dereferenced below, so a null one has to end the test here and not just
    // be noted.
    ASSERT_NE(testWorld().level.player, nullptr);
    ASSERT_NE(testWorld().level.darkness, nullptr);
    EXPECT_EQ(int(testWorld().level.enemies.size()), enemiesInMap());
    // The generator keeps the same bounds of 8 to 15 and refuses a map outside them.
    EXPECT_GE(testWorld().level.enemies.size(), 8u);
    EXPECT_LE(testWorld().level.enemies.size(), 15u);
    EXPECT_NEAR(testWorld().level.player->position.y, 5.0f, 0.01);
    EXPECT_LT(std::fabs(testWorld().level.player->position.x), 10.0f);
    // Angles are measured from +z towards +x, as in the sprint test's atan2(x, z), so a quarter
    // turn has the player facing +x, where the win line lies.
    EXPECT_NEAR(testWorld().horizontalAngle, float(M_PI / 2), 1e-3);
    // The range is the generator's own rule for where the darkness may start, measured here on the
    // loaded objects.
    const float behind = pointDistance(testWorld().level.player->position, testWorld().level.darkness->position);
    EXPECT_GE(behind, 200.0f);
    EXPECT_LE(behind, 320.0f);
    EXPECT_FALSE(testWorld().level.wallMeshes.empty());
    EXPECT_FALSE(testWorld().level.floorMeshes.empty());
    EXPECT_FALSE(testWorld().level.crateMeshes.empty());
    ASSERT_NE(testWorld().level.finishMesh, nullptr);
    // The finish object stands beyond the win line.
    float minX = 1e9f;
    // Positions are packed three floats to a vertex, so 3 * k is the x of vertex k. The smallest x
    // is the edge nearest the player, and with that past the line the whole object is.
    for (int k = 0; k < testWorld().level.finishMesh->geometry->vertexCount; ++k) minX = std::min(minX, testWorld().level.finishMesh->geometry->positions[3 * k]);
    EXPECT_GT(minX, winLineX);
    // Enemy bodies stand on the floor, not in it.
    for (scene::Enemy* e : testWorld().level.enemies) EXPECT_NEAR(e->body()->getWorldTransform().getOrigin().y(), 2.0f, 0.01);
}

// Reads each model through Assimp with the game's importFlags, so the meshes are checked in the
// form those flags give them, not as they stand in the file.
TEST(Content, ModelsAreTriangleMeshesWithNormalsAndUvs) {
    for (const char* model : {"OBJ/Darkness.obj", "OBJ/enemy.obj", "OBJ/sphere.obj", "OBJ/eyes.obj", "OBJ/ghost.obj", "OBJ/gun.obj", "OBJ/Level1/level1_walls.obj",
                              "OBJ/Level1/level1_floor.obj", "OBJ/Level1/level1_crates.obj",
                              "OBJ/Level1/level1_finish.obj"}) {
        // The importer owns the scene it returns, so it has to outlive every use of the meshes. A
        // new one for each model frees the one before.
        Assimp::Importer importer;
        const aiScene* scene = importer.ReadFile(source + "/Brelt/" + model, importFlags);
        ASSERT_NE(scene, nullptr) << model;
        ASSERT_GE(scene->mNumMeshes, 1u) << model;
        for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
            const aiMesh* mesh = scene->mMeshes[m];
            // mPrimitiveTypes is a bit mask, so equality also rules out stray points or lines
            // mixed in with the triangles.
            EXPECT_EQ(mesh->mPrimitiveTypes, unsigned(aiPrimitiveType_TRIANGLE)) << model;
            EXPECT_TRUE(mesh->HasNormals()) << model;
            EXPECT_TRUE(mesh->HasTextureCoords(0)) << model;
            // Outward normals: a face's stored normal agrees with its winding.
            int agree = 0;
            for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
                const aiFace& face = mesh->mFaces[f];
                const aiVector3D a = mesh->mVertices[face.mIndices[0]], b = mesh->mVertices[face.mIndices[1]],
                                 c = mesh->mVertices[face.mIndices[2]];
                // Between Assimp vectors ^ is the cross product and * the dot product. For a =
                // (0,0,0), b = (1,0,0), c = (0,1,0) this gives (0,0,1), which agrees with a stored
                // normal pointing to +z.
                const aiVector3D n = (b - a) ^ (c - a);
                agree += (n * mesh->mNormals[face.mIndices[0]]) > 0;
            }
            // One face in twenty may disagree, and the bound is cut to a whole number: with 12
            // faces it is 11, so all 12 must agree.
            EXPECT_GT(agree, int(mesh->mNumFaces * 0.95)) << model;
        }
    }
    // Sizes that the game relies on.
    Assimp::Importer importer;
    // The loop above has already asserted that this file loads with at least one mesh, so the
    // result is used without another check.
    const aiMesh* sphere = importer.ReadFile(source + "/Brelt/OBJ/sphere.obj", importFlags)->mMeshes[0];
    EXPECT_NEAR(sphere->mVertices[0].Length(), 0.6f, 0.01);
}

TEST(Content, TexturesAndPicturesAre24BitsOfTheRightSize) {
    const struct {
        const char* file;
        unsigned width, height;
    } images[] = {{"wall.jpg", 512, 512},     {"floor.jpg", 512, 512},       {"crate.jpg", 512, 512},
                  {"enemy.jpg", 512, 512},    {"finish.jpg", 512, 512},      {"black.bmp", 64, 64},
                  {"pics/win.jpg", 1024, 768}, {"pics/lose.jpg", 1024, 768}, {"pics/lose-enemies.jpg", 1024, 768},
                  {"pics/lose-fall.jpg", 1024, 768}};
    for (const auto& image : images) {
        const std::string path = source + "/Brelt/TEX/" + image.file;
        // The type is found first and handed to the loader. A missing or unreadable file gives a
        // null bitmap, which the next line catches.
        FIBITMAP* bitmap = FreeImage_Load(FreeImage_GetFileType(path.c_str(), 0), path.c_str(), 0);
        ASSERT_NE(bitmap, nullptr) << image.file;
        EXPECT_EQ(FreeImage_GetBPP(bitmap), 24u) << image.file;
        EXPECT_EQ(FreeImage_GetWidth(bitmap), image.width) << image.file;
        EXPECT_EQ(FreeImage_GetHeight(bitmap), image.height) << image.file;
        FreeImage_Unload(bitmap);
    }
}

// Decodes each sound in full and measures the samples themselves: length, loudness as a root mean
// square, and peak.
TEST(Content, SoundsDecodeAndAreNeitherSilentNorClipped) {
    const struct {
        const char* file;
        double minSeconds, maxSeconds;
    } sounds[] = {{"music.ogg", 30, 60},     {"gunfire.mp3", 0.1, 2},   {"footstep.wav", 0.05, 1},
                  {"darkness.ogg", 1, 10},   {"breathing.ogg", 1, 10},  {"fall.wav", 0.3, 1},
                  {"hurt.wav", 0.1, 1},      {"creature.wav", 0.3, 5},  {"strike.wav", 0.05, 1}};
    for (const auto& sound : sounds) {
        SF_INFO info{};
        SNDFILE* file = sf_open((source + "/Brelt/Sounds/" + sound.file).c_str(), SFM_READ, &info);
        ASSERT_NE(file, nullptr) << sound.file << ": " << sf_strerror(nullptr);
        EXPECT_EQ(info.samplerate, 44100) << sound.file;
        // Frames hold one sample per channel, so a stereo second is 44100 frames and 88200
        // samples. The buffer is sized from the header and then cut to what was really decoded, so
        // a truncated file shows up as too short.
        std::vector<short> samples(size_t(info.frames) * size_t(info.channels));
        samples.resize(size_t(sf_readf_short(file, samples.data(), info.frames)) * size_t(info.channels));
        sf_close(file);
        double sum = 0;
        int peak = 0, clipped = 0;
        for (short sample : samples) {
            sum += double(sample) * sample;
            // Widened to int before abs, because -32768 has no positive counterpart in a short.
            peak = std::max(peak, std::abs(int(sample)));
            clipped += std::abs(int(sample)) >= 32767;
        }
        // Samples are divided by channels before the rate: 88200 stereo samples are 1 second, not
        // 2.
        const double seconds = double(samples.size()) / info.channels / 44100;
        EXPECT_GE(seconds, sound.minSeconds) << sound.file;
        EXPECT_LE(seconds, sound.maxSeconds) << sound.file;
        EXPECT_GT(std::sqrt(sum / double(samples.size())), 500.0) << sound.file; // audible
        // This bound already implies that nothing is clipped. The count below adds how many
        // samples hit the limit when it fails.
        EXPECT_LT(peak, 32700) << sound.file;
        EXPECT_EQ(clipped, 0) << sound.file;
    }
}

// Generates twice and compares each file of the first run with the second and with the committed
// one. A difference from the second means the generator is not deterministic; a difference from
// the committed file alone means the content was not regenerated after a change.
TEST(ContentGenerator, ReproducesTheCommittedContent) {
    GameFolder folder;
    const auto first = generate(source + "/tools/content", folder.path() + "/one");
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_NE(first.output.find("nearest approach sprinting"), std::string::npos);
    ASSERT_EQ(generate(source + "/tools/content", folder.path() + "/two").exitCode, 0);
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder.path() + "/one")) {
        if (!entry.is_regular_file()) continue;
        // The path below the output folder names the same file under the other two roots.
        const fs::path relative = fs::relative(entry.path(), folder.path() + "/one");
        ++files;
        const std::string bytes = testing_support::fileText(entry.path());
        EXPECT_EQ(bytes, testing_support::fileText(fs::path(folder.path() + "/two") / relative)) << relative << " differs between runs";
        EXPECT_EQ(bytes, testing_support::fileText(fs::path(source + "/Brelt") / relative)) << relative << " differs from the committed file";
    }
    // Without a fixed count, a run that wrote few files or none would pass the loop above with
    // little compared. Adding or removing generated content means changing this number.
    EXPECT_EQ(files, 32u);
    // Sums everything under Brelt, generated or not, to hold the whole folder below 10 MiB.
    size_t total = 0;
    for (const auto& entry : fs::recursive_directory_iterator(source + "/Brelt"))
        if (entry.is_regular_file()) total += entry.file_size();
    EXPECT_LT(total, 10u * 1024 * 1024);
}

TEST(ContentGenerator, RefusesMapsThatBreakARule) {
    GameFolder folder;
    // A straight open run to the line (walking is never caught), with a wall across it or not,
    // and with 8 or 5 enemies, or 14 crowding the start (shooting them all lets the darkness in).
    auto openMap = [](bool blocked, bool fewEnemies, bool crowdedStart = false) {
        // Matches the width of the rows below: 1 + 30 + 3 + 2 = 36 characters.
        const std::string walls(36, '#');
        std::string text = walls + "\n";
        for (int row = 1; row < 10; ++row) {
            std::string line = "#" + std::string(30, '.') + "FFF##";
            if (row == 5) line[1] = 'P';
            if (row == 5) line[32] = 'X';
            // Five enemies here and three in row 8 make the allowed 8; leaving out row 8 gives the
            // 5 that are too few.
            if (row == 2 && !crowdedStart) line[8] = line[12] = line[16] = line[20] = line[24] = 'E';
            if (row == 8 && !fewEnemies && !crowdedStart) line[8] = line[12] = line[16] = 'E';
            if ((row == 4 || row == 6) && crowdedStart)
                for (int col = 3; col <= 9; ++col) line[size_t(col)] = 'E';
            if (row == 9) line[10] = '~';
            // Applied to rows 1 to 9 alike, this closes column 15 from top to bottom, between the
            // start in column 1 and the finish from column 31.
            if (blocked) line[15] = '#';
            text += line + "\n";
        }
        return text + walls + "\n";
    };
    const std::string open = openMap(false, false);
    // The open map is itself refused in the first case, so a case built on it can break more than
    // one rule. Looking for the reason's own text shows that the rule under test was the one
    // reported.
    const struct {
        const char* name;
        std::string text;
        const char* reason;
    } cases[] = {
        {"walking wins", "darkness -200 48\n" + open, "walking all the way must be caught"},
        {"no path", "darkness -200 48\n" + openMap(true, false), "no walkable path from the player start to the win line"},
        {"enemy inside a wall", "darkness -200 48\nenemy 124 4\n" + open, "stands inside a wall, crate or pit"},
        {"darkness too far", "darkness -340 48\n" + open, "the darkness must start 200 to 320 units"},
        {"too few enemies", "darkness -200 48\n" + openMap(false, true), "the level needs 8 to 15 enemies"},
        {"enemies to shoot at the start", "darkness -200 48\n" + openMap(false, false, true),
         "sprinting on a first try, turning at corners and shooting the enemies on the way must win"},
    };
    for (const auto& c : cases) {
        // Each case overwrites the same map and shares one output folder, so a level written by
        // any refused map would also fail the cases after it.
        folder.write("map/level1.map", c.text);
        const auto result = generate(folder.path() + "/map", folder.path() + "/out");
        // Exit code 1 marks a refusal, which a crash or a success would not give.
        EXPECT_EQ(result.exitCode, 1) << c.name << "\n" << result.output;
        EXPECT_NE(result.output.find(c.reason), std::string::npos) << c.name << "\n" << result.output;
        EXPECT_FALSE(fs::exists(folder.path() + "/out/level1.blt")) << c.name;
    }
}

TEST(Content, LevelOneCanBeSprintedToTheWinLine) {
    // The generator's shortest path, walked by the real character controller at sprint speed while
    // the darkness pursues.
    GameFolder folder;
    const auto generated = generate(source + "/tools/content", folder.path() + "/out");
    ASSERT_EQ(generated.exitCode, 0);
    std::vector<glm::vec2> waypoints;
    // Reading starts after the nine letters of "waypoints" and stops at the first word without a
    // comma. A word such as "12.5,44" gives x 12.5, since stof stops at the comma, and z 44.
    std::istringstream line(generated.output.substr(generated.output.find("waypoints") + 9));
    std::string point;
    while (line >> point && point.find(',') != std::string::npos)
        waypoints.push_back({std::stof(point), std::stof(point.substr(point.find(',') + 1))});
    // Also guarantees that index 1, the first target below, exists.
    ASSERT_GT(waypoints.size(), 10u);

    GameWorld world;
    world.loadLevel();
    for (scene::Enemy* e : testWorld().level.enemies) { // the run is about the level, not the fight
        // Taken out of the physics world before being deleted, as Bullet keeps raw pointers to its
        // bodies and would step freed memory otherwise.
        e->detach(testWorld().physics.dynamicsWorld);
        delete e;
    }
    // The list still holds the deleted pointers, so it is emptied before the first update.
    testWorld().level.enemies.clear();
    testWorld().pace.moveSpeed = sprintSpeed;
    size_t next = 1;
    double seconds = 0.0, lowest = 1e9, nearest = 1e9;
    glm::vec3 last = testWorld().level.player->position;
    int stuck = 0, episodes = 0;
    // The 60 seconds are game time and end a run that never arrives. They lie beyond the 40 asked
    // for below, so a slow run is still timed to its finish.
    while (seconds < 60.0 && testWorld().level.player->position.x <= winLineX) {
        // A fixed step keeps the run independent of how fast the machine is.
        testWorld().deltaTime = 1.0 / 60.0;
        // Targets closer than 3 units are passed over, several in one frame if need be. The last
        // waypoint is never passed, so `next` stays a valid index.
        const glm::vec2 here(testWorld().level.player->position.x, testWorld().level.player->position.z);
        while (next + 1 < waypoints.size() && glm::distance(here, waypoints[next]) < 3.0f) ++next;
        const glm::vec2 to = waypoints[next] - here;
        // The second component of `to` is world z, so a target straight along +x gives atan2(1,
        // 0), a quarter turn, the angle the level starts with.
        testWorld().horizontalAngle = std::atan2(to.x, to.y);
        turnView(testWorld(), {0.0f, 0.0f});
        FrameActions keys;
        keys.moveForward = 1.0f;
        // Side-step round a crate in the way, to one side and then the other.
        if (stuck > 0) keys.moveRight = episodes % 2 == 1 ? 1.0f : -1.0f;
        updateScene(testWorld(), testSession());
        applyMovement(testWorld(), keys);
        // Hardly any movement in a frame counts as being stuck and starts 20 frames of
        // side-stepping, a third of a second. No new episode begins until those run out; the first
        // goes with moveRight at 1, the second at -1, and so on.
        if (glm::distance(testWorld().level.player->position, last) < 0.05f && stuck == 0) {
            stuck = 20;
            ++episodes;
        }
        else if (stuck > 0) --stuck;
        last = testWorld().level.player->position;
        lowest = std::min(lowest, double(testWorld().level.player->position.y));
        nearest = std::min(nearest, double(pointDistance(testWorld().level.player->position, testWorld().level.darkness->position)));
        seconds += testWorld().deltaTime;
    }
    EXPECT_GT(testWorld().level.player->position.x, winLineX) << "stuck at " << testWorld().level.player->position.x << ", " << testWorld().level.player->position.z;
    EXPECT_LT(seconds, 40.0);
    // The player's centre starts at a height of 5, so this leaves one unit for unevenness.
    EXPECT_GT(lowest, 4.0); // never fell
    EXPECT_GE(nearest, darknessReach + 8.0); // the darkness, gliding all the while, never came near
    std::printf("sprinted to the win line in %.1f s; the darkness came no nearer than %.1f\n", seconds, nearest);
}
