// Start-up and tear-down: everything the frame loop needs, built in one fixed order (bar,
// renderer, world, level, sound, the sound's opening begun first on a thread of its own) and
// released in reverse, the level before the world.
#include "app/App.h"
#include "app/Controls.h"
#include "audio/Audio.h"
#include "gpu/Gpu.h"
#include "gameplay/Gameplay.h"
#include "render/Render.h"
#include "scene/Scene.h"
#include "ui/Ui.h"

#include <GLFW/glfw3.h>
#include <cstdio>
#include <cstdlib>

namespace brelt {

namespace {
// How often the window is answered while a level's models are read.
constexpr double loadingAnswerSeconds = 0.05;
GLDebugDrawer* installedDrawer = nullptr;
// The game's World while the game runs, for tear-down on a fatal error.
World* startedWorld = nullptr;
void tearDownStarted() {
    if (startedWorld) tearDown(*startedWorld);
}
} // namespace

void loadLevelAnswering(World& world, const std::string& file) {
    GLFWwindow* window = glfwGetCurrentContext();
    if (window && !world.level.unseen) {
        // A model of a million triangles takes a second or more to read here: meanwhile the window
        // answers, and Escape or its close button end the game at once.
        readModelsAhead(levelModelFiles(file));
        while (!modelsReadAhead())
            if (givenUpWhileWaiting(window, loadingAnswerSeconds)) {
                std::printf("Loading %s given up\n", file.c_str());
                std::fflush(stdout);
                std::fflush(stderr);
                std::_Exit(0); // the reading thread cannot be stopped half way through a file
            }
    }
    loadLevel(world, file);
    forgetModelsReadAhead();
}

void startUp(World& world, const Session& session, GLDebugDrawer* debugDrawer) {
    installedDrawer = debugDrawer;
    startedWorld = &world;
    setFatalCleanup(tearDownStarted);
    beginSoundStart(session.settings.headphones);
    setUpTuningBar(session.run.mazes ? session.run.label : "");
    // The cursor is hidden but stays in normal mode: mouse look re-centres it every frame.
    if (GLFWwindow* window = glfwGetCurrentContext()) glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_HIDDEN);
    startRenderer();
    renewWorld(world, debugDrawer);

    world.game.difficulty = session.settings.difficulty;
    loadLevelAnswering(world, session.levelFile.empty() ? levelPath(1) : session.levelFile);
    startSeenMap(world);
    // The flashlight starts at the eye, along the view; the first frame puts it in the hand.
    world.lamp = LampPlace{world.level.player->position, world.level.player->viewDirection};
    sendFlashlight(world.lamp);

    startSound(session.settings.headphones);
}

void renewGameWorld(World& world) {
    renewWorld(world, installedDrawer);
}

void tearDown(World& world) {
    // In reverse of start-up: the level's objects take their bodies out of the world and go before
    // the world does.
    releaseSound();
    releaseWorld(world);
    stopRenderer();
    releaseTuningBarLibrary();
    installedDrawer = nullptr;
    startedWorld = nullptr;
    setFatalCleanup(nullptr);
}

} // namespace brelt
