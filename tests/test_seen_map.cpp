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
