// The level loader: the description file's format, as a table of small level files, and the
// fatal cases of broken files.
#include "support/TestSupport.h"

#include "app/App.h"
#include "content/Content.h"
#include "scene/Scene.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>
#include <sstream>

using namespace brelt;
using testing_support::GameFolder;
using testing_support::GameWorld;

namespace {

const std::vector<std::string> example = {"playerpos", "0", "2", "0", "hAngle", "3.14159", "vAngle", "0",
                                          "darknesspos", "-30", "2", "-30", "enemycount", "2", "enemypos",
                                          "10", "5", "4", "-8", "5", "12"};

// What a loaded level amounts to, as text for easy comparison.
std::string summary() {
    std::ostringstream out;
    out << "player " << player->position.x << " " << player->position.y << " " << player->position.z;
    out << " angles " << horizontalAngle << " " << verticalAngle;
    out << " darkness " << darkness->position.x << " " << darkness->position.y << " " << darkness->position.z;
    for (scene::Enemy* e : enemies) {
        const btVector3 o = e->body->getWorldTransform().getOrigin();
        out << " enemy" << e->number << " " << o.x() << " " << o.y() << " " << o.z();
    }
    return out.str();
}

std::string load(const std::string& text) {
    GameFolder folder;
    folder.write("Brelt/level1.blt", text);
    GameWorld world;
    loadLevel(1);
    return summary();
}

std::string join(const std::vector<std::string>& lines, const std::string& end) {
    std::string text;
    for (const auto& l : lines) text += l + end;
    return text;
}

} // namespace

TEST(LevelLoader, ExampleFileBuildsTheLevel) {
    EXPECT_EQ(load(join(example, "\n")),
              "player 0 2 0 angles 3.14159 0 darkness -30 2 -30 enemy0 10 1 4 enemy1 -8 1 12");
}

TEST(LevelLoader, FormatCases) {
    const std::string expected = load(join(example, "\n"));
    std::vector<std::string> reordered(example.begin() + 8, example.begin() + 12);
    reordered.insert(reordered.end(), example.begin(), example.begin() + 8);
    reordered.insert(reordered.end(), example.begin() + 12, example.end());
    std::vector<std::string> withLights = example;
    withLights.insert(withLights.begin() + 8, {"lightcount", "3", "lightpos", "1", "2", "3", ""});
    std::string noFinalLineEnd = join(example, "\n") + "vAngle\n0.5";

    const struct {
        const char* name;
        std::string text;
        std::string expected;
    } cases[] = {
        {"keys in another order", join(reordered, "\n"), expected},
        {"CRLF line ends", join(example, "\r\n"), expected},
        {"light keys change nothing", join(withLights, "\n"), expected},
        {"last line without line end", noFinalLineEnd,
         "player 0 2 0 angles 3.14159 0.5 darkness -30 2 -30 enemy0 10 1 4 enemy1 -8 1 12"},
        {"enemypos without enemycount", "playerpos\n1\n2\n3\ndarknesspos\n4\n5\n6\nenemypos\n7\n8\n9\n",
         "player 1 2 3 angles 0 0 darkness 4 5 6"},
        {"enemycount 0", "playerpos\n1\n2\n3\nenemycount\n0\nenemypos\ndarknesspos\n4\n5\n6\n",
         "player 1 2 3 angles 0 0 darkness 4 5 6"},
        {"atof prefixes and blanks", "playerpos\n  1.5abc\nx\n-2e1\ndarknesspos\n+4\n.5\n6.\n",
         "player 1.5 0 -20 angles 0 0 darkness 4 0.5 6"},
        {"unknown and misspelt lines skipped", "Playerpos\nhangle\n9\nplayerpos\n1\n2\n3\ndarknesspos\n4\n5\n6\n",
         "player 1 2 3 angles 0 0 darkness 4 5 6"},
    };
    for (const auto& c : cases) EXPECT_EQ(load(c.text), c.expected) << c.name;
}

TEST(LevelLoader, BrokenFilesAreFatal) {
    const std::string player = "playerpos\n0\n5\n0\n", dark = "darknesspos\n0\n5\n40\n";
    const struct {
        const char* name;
        std::string text;
        std::string message;
    } cases[] = {
        {"no playerpos", dark, "Level file Brelt/level1.blt: no \"playerpos\""},
        {"PlayerPos is not a key", "PlayerPos\n0\n5\n0\n" + dark, "no \"playerpos\""},
        {"playerpos with a trailing blank", "playerpos \n0\n5\n0\n" + dark, "no \"playerpos\""},
        {"no darknesspos", player, "Level file Brelt/level1.blt: no \"darknesspos\""},
        {"negative enemycount", player + dark + "enemycount\n-2\nenemypos\n", "line 10: negative \"enemycount\" -2"},
        {"enemypos block past the end", player + dark + "enemycount\n2\nenemypos\n1\n5\n1\n2\n5\n",
         "line 11: \"enemypos\" block of 2 enemies runs past the end of the file"},
        {"huge enemycount", player + dark + "enemycount\n2000000000\nenemypos\n1\n2\n3\n",
         "\"enemypos\" block of 2000000000 enemies runs past the end of the file"},
        {"playerpos values past the end", "playerpos\n1\n", "\"playerpos\" block runs past the end of the file"},
        {"second playerpos", player + dark + player, "line 9: second \"playerpos\""},
        {"second darknesspos", player + dark + dark, "line 9: second \"darknesspos\""},
        {"second enemypos", player + dark + "enemycount\n0\nenemypos\nenemypos\n", "line 12: second \"enemypos\""},
    };
    for (const auto& c : cases) {
        GameFolder folder;
        folder.write("Brelt/level1.blt", c.text);
        const auto result = testing_support::probe(folder.path(), "level");
        EXPECT_EQ(result.exitCode, 255) << c.name << "\n" << result.output;
        EXPECT_NE(result.output.find(c.message), std::string::npos) << c.name << "\n" << result.output;
    }
    GameFolder folder;
    folder.remove("Brelt/level1.blt");
    const auto missing = testing_support::probe(folder.path(), "level");
    EXPECT_EQ(missing.exitCode, 255);
    EXPECT_NE(missing.output.find("Failed to open level file Brelt/level1.blt"), std::string::npos);
}
