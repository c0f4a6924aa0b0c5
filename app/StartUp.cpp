// Start-up and tear-down: everything the frame loop needs, built in one fixed order (bar,
// renderer, world, level, sound) and released in reverse, the level before the world.
#include "app/App.h"
#include "audio/Audio.h"
#include "gameplay/Gameplay.h"
#include "render/Render.h"
#include "scene/Scene.h"
#include "ui/Ui.h"

#include <GLFW/glfw3.h>

namespace brelt {

int currentLevel = 0;
RunRecord mazeRun;

namespace {
GLDebugDrawer* installedDrawer = nullptr;
} // namespace

void startUp(GLDebugDrawer* debugDrawer) {
    installedDrawer = debugDrawer;
    setFatalCleanup(tearDown);
    setUpTuningBar(mazeRun.mazes ? mazeRun.label : "");
    // The cursor is hidden but stays in normal mode: mouse look re-centres it every frame.
    if (GLFWwindow* window = glfwGetCurrentContext()) glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_HIDDEN);
    startRenderer();
    createPhysicsWorld(debugDrawer);

    currentLevel = 1;
    game.difficulty = settings.difficulty;
    loadLevel(levelFile.empty() ? levelPath(currentLevel) : levelFile);
    startSeenMap();
    // The flashlight starts at the eye, along the view; the first frame puts it in the hand.
    lamp = LampPlace{level.player->position, level.player->viewDirection};
    sendFlashlight(lamp);

    startSound();
}

void renewPhysicsWorld() {
    releasePhysicsWorld();
    createPhysicsWorld(installedDrawer);
}

void tearDown() {
    // In reverse of start-up: the level's objects take their bodies out of the world and go before
    // the world does.
    releaseSound();
    unloadLevel();
    releasePhysicsWorld();
    stopRenderer();
    releaseTuningBarLibrary();
    installedDrawer = nullptr;
    setFatalCleanup(nullptr);
}

} // namespace brelt
