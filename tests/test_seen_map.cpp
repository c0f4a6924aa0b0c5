// The map of what the player has seen, on level 1: the grid over its floor, the cells in sight
// from the start seen within a few frames, cells behind walls and the walls themselves not; Tab
// shows and hides it, once a press, and the choice outlasts a new game.
#include "support/TestSupport.h"

#include "app/App.h"
#include "app/Controls.h"
#include "gameplay/Gameplay.h"
#include "scene/Scene.h"
#include "ui/Ui.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

using namespace brelt;
using testing_support::testSession;
using testing_support::testWorld;
using testing_support::GameFolder;
using testing_support::GameWorld;

namespace {
// Level 1's text map cell (column, row); the map's grid covers the floor, inside the outer walls.
bool seenCell(int column, int row) {
    return testWorld().seenMap.seen[size_t((row - 1) * testWorld().seenMap.columns + column - 1)] != 0;
}
} // namespace

TEST(SeenMap, CellsInSightAreSeenAndCellsBehindWallsAreNot) {
    GameFolder folder;
    GameWorld world;
    world.loadLevel();
    startSeenMap(testWorld());
    // Level 1's floor: its text map's cells of 8 inside the outer walls, 33 along x from 0 and 9
    // along z from 12.
    EXPECT_EQ(testWorld().seenMap.columns, 33);
    EXPECT_EQ(testWorld().seenMap.rows, 9);
    EXPECT_NEAR(testWorld().seenMap.originX, 0.0f, 0.1f);
    EXPECT_NEAR(testWorld().seenMap.originZ, 12.0f, 0.1f);
    EXPECT_FALSE(seenCell(1, 5)) << "nothing is seen before the first frame";
    // What stands at each cell, as the maps draw it: level 1's row 5 is "#P+C+++####E...", and its
    // pits lie in column 9 of rows 7 to 9.
    const auto groundOf = [](int column, int row) {
        return testWorld().seenMap.ground[size_t((row - 1) * testWorld().seenMap.columns + column - 1)];
    };
    EXPECT_EQ(groundOf(1, 5), mapFloor) << "the start";
    EXPECT_EQ(groundOf(3, 5), mapFloor) << "a crate's cell is floor";
    EXPECT_EQ(groundOf(7, 5), mapWall);
    EXPECT_EQ(groundOf(9, 8), mapNoGround) << "a pit";
    for (int frame = 0; frame < 20; ++frame) noteSeenCells(testWorld()); // the whole map checked once
    const struct {
        int column, row;
        bool seen;
        const char* what;
    } cells[] = {{1, 5, true, "the start"},
                 {6, 5, true, "the end of the first corridor, in sight"},
                 {2, 7, true, "into the side passage from the start room"},
                 {1, 3, false, "the wall above the start room"},
                 {8, 5, false, "a wall across the corridor"},
                 {11, 5, false, "a corridor behind that wall"},
                 {32, 5, false, "the finish, far off"}};
    for (const auto& c : cells) EXPECT_EQ(seenCell(c.column, c.row), c.seen) << c.what;
    EXPECT_FLOAT_EQ(testWorld().seenMap.playerX, testWorld().level.player->position.x);
}

TEST(SeenMap, TabShowsAndHidesTheMapOncePerPress) {
    GameFolder folder;
    GameWorld world(true);
    ASSERT_FALSE(mapShown());
    const auto frame = [] {
        updateTuningBar(readControls(glfwGetCurrentContext(), testWorld(), testSession().settings));
    };
    noteKeyEvent(GLFW_KEY_TAB, GLFW_PRESS);
    frame();
    EXPECT_TRUE(mapShown());
    for (int repeat = 0; repeat < 10; ++repeat) noteKeyEvent(GLFW_KEY_TAB, GLFW_REPEAT);
    frame();
    EXPECT_TRUE(mapShown()) << "repeats of a held Tab act on nothing";
    playAgain(testWorld(), testSession());
    EXPECT_TRUE(mapShown()) << "a new game keeps the map shown";
    EXPECT_EQ(testWorld().seenMap.columns, 33);
    noteKeyEvent(GLFW_KEY_TAB, GLFW_PRESS);
    frame();
    EXPECT_FALSE(mapShown());
}

namespace {
// How many pixels of the frame just drawn (the bars alone, over black) have exactly this colour.
int pixelsOf(unsigned char red, unsigned char green, unsigned char blue, int fromX = 0, int width = screenWidth) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, screenWidth, screenHeight);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ui::drawBars(testWorld(), testSession().settings);
    std::vector<unsigned char> pixels(size_t(width) * screenHeight * 4);
    glReadPixels(fromX, 0, width, screenHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    int count = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
        count += pixels[i] == red && pixels[i + 1] == green && pixels[i + 2] == blue;
    return count;
}
} // namespace

// A maze ten times level 1's floor: its map shows the part round the player with cells as large
// as level 1's would be legible at, not the whole squeezed; with the win line beyond that part an
// arrow at the map's east edge shows the way, and near the line the line itself shows. Only the
// cells within sight's reach are checked, so those round the player are seen as soon as in level 1.
TEST(SeenMap, ALargeMazesMapFollowsThePlayerAndShowsTheWayToTheLine) {
    GameFolder folder;
    GameWorld world(true);
    std::string file;
    ASSERT_EQ(writeProvenMaze(99, 10, folder.path() + "/mazes", file), "");
    playLevel(testWorld(), testSession(), file);
    const SeenMapRecord& seenMap = testWorld().seenMap;
    ASSERT_GT(seenMap.columns, 100);
    for (int frame = 0; frame < 8; ++frame) noteSeenCells(testWorld());
    const float eyeX = testWorld().level.player->position.x, eyeZ = testWorld().level.player->position.z;
    const auto seenAt = [&](float x, float z) {
        const int column = int((x - seenMap.originX) / seenMap.cellSize), row = int((z - seenMap.originZ) / seenMap.cellSize);
        return seenMap.seen[size_t(row * seenMap.columns + column)] != 0;
    };
    EXPECT_TRUE(seenAt(eyeX + 8.0f, eyeZ) || seenAt(eyeX, eyeZ + 8.0f) || seenAt(eyeX, eyeZ - 8.0f))
        << "a cell beside the start seen within a few frames";

    if (!mapShown()) {
        noteKeyEvent(GLFW_KEY_TAB, GLFW_PRESS);
        updateTuningBar(readControls(glfwGetCurrentContext(), testWorld(), testSession().settings));
    }
    ASSERT_TRUE(mapShown());
    // One seen cell, two east of the player's: its pixels give the size a cell is drawn at.
    testWorld().seenMap.seen.assign(seenMap.seen.size(), 0);
    testWorld().seenMap.seen[size_t(int((eyeZ - seenMap.originZ) / seenMap.cellSize) * seenMap.columns +
                                    int((eyeX - seenMap.originX) / seenMap.cellSize) + 2)] = 1;
    const int cellPixels = pixelsOf(120, 130, 150);
    EXPECT_GE(cellPixels, 13 * 13) << "a cell at least 14 pixels a side";
    // Every cell seen: the map covers no more than its share of the screen.
    std::fill(testWorld().seenMap.seen.begin(), testWorld().seenMap.seen.end(), 1);
    EXPECT_LE(pixelsOf(120, 130, 150), int(0.8f * screenWidth * 0.8f * screenHeight) + 1);
    // The way to the line: an arrow of the line's colour at the map's east edge, none elsewhere.
    const int eastArrow = pixelsOf(90, 230, 110, screenWidth * 3 / 4, screenWidth / 4);
    EXPECT_GT(eastArrow, 100) << "the arrow and its words";
    EXPECT_LT(pixelsOf(90, 230, 110, 0, screenWidth * 3 / 4), eastArrow) << "no line across the part shown";
    // Near the line the map follows the player there and the line crosses it, top to bottom.
    testWorld().level.player->position.x = winLineX - 24.0f;
    noteSeenCells(testWorld());
    EXPECT_GT(pixelsOf(90, 230, 110), int(1.5f * 13.0f * float(seenMap.rows))) << "the win line across the map";
}
