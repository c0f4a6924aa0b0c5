// The program entry: window and context, start-up, the frame loop and tear-down.
#include "app/App.h"
#include "audio/Audio.h"
#include "gameplay/Gameplay.h"
#include "render/Render.h"
#include "scene/Scene.h"
#include "ui/Ui.h"

#include <GLFW/glfw3.h>
#include <btBulletDynamicsCommon.h>
#include <csignal>
#include <execinfo.h>
#include <iostream>
#include <unistd.h>

namespace brelt {

namespace {

// A crash leaves a trace of where it happened on standard error, then ends as it would have.
void reportCrash(int signalNumber) {
    static const char message[] = "B.R;E.L.T. crashed; where:\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, message, sizeof message - 1);
    void* frames[64];
    backtrace_symbols_fd(frames, backtrace(frames, 64), STDERR_FILENO);
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

GLFWwindow* openWindow() {
    if (!glfwInit()) fatalError("Failed to init glfw");
    // Without a window manager a full-screen window must not iconify when it loses focus.
    glfwWindowHint(GLFW_AUTO_ICONIFY, GLFW_FALSE);
    GLFWwindow* window = glfwCreateWindow(screenWidth, screenHeight, "B.R;E.L.T.", glfwGetPrimaryMonitor(), nullptr);
    if (!window) {
        glfwTerminate();
        fatalError("Failed to open window");
    }
    glfwMakeContextCurrent(window);
    // With no window manager nobody gives the window focus, and cursor moves and key reads need it.
    glfwFocusWindow(window);
    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK) fatalError("Failed to initialize glew");
    // GLEW's start-up may leave an error from probing; it is not the game's.
    while (glGetError() != GL_NO_ERROR) {}
    return window;
}

} // namespace

bool frameGate() {
    // The player's position follows its capsule in every frame, also when the world stands still:
    // otherwise a player who walks back over the win line, or walks after losing, would keep a
    // stale position and the won state could never end.
    player->update(deltaTime);
    bool ended = false;
    if (!showDebugInfo) {
        if (gameOver || isGameLost()) {
            gameOver = true;
            ended = true;
        }
    } else if (gameOver) {
        ended = true;
    }
    if (!ended && isLevelWon()) ended = true;
    if (!ended) {
        updateScene();
        if (gameOver || isLevelWon()) ended = true;
    }
    if (ended) deleteTuningBars();
    return !ended;
}

namespace {

void movementAndFootsteps(GLFWwindow* window) {
    if (anyMovementKeyDown(window)) {
        applyMovementKeys(window);
        if (footstepTimer > footstepInterval) {
            playFootstep();
            footstepTimer = 0.0f;
        }
    } else {
        idleStep();
    }
    if (footstepTimer <= footstepInterval) footstepTimer = float(double(footstepTimer) + deltaTime);
}

void shooting(GLFWwindow* window) {
    if (glfwGetMouseButton(window, GLFW_MOUSE_BUTTON_LEFT) == GLFW_PRESS && shotTimer > shotCooldown) {
        fireShot();
        shotTimer = float(deltaTime);
    } else if (shotTimer <= shotCooldown) {
        shotTimer = float(double(shotTimer) + deltaTime);
    }
}

} // namespace

int runGame() {
    std::signal(SIGSEGV, reportCrash);
    std::signal(SIGABRT, reportCrash);
    cursorX = 0.0;
    cursorY = 0.0;
    GLFWwindow* window = openWindow();
    GLDebugDrawer* debugDrawer = new GLDebugDrawer();
    startUp(debugDrawer);
    gContactAddedCallback = enemyContactCallback;
    deltaTime = 0.0;
    double lastFrameTime = glfwGetTime();

    while (!glfwWindowShouldClose(window)) {
        glClear(GL_COLOR_BUFFER_BIT);
        glClear(GL_DEPTH_BUFFER_BIT);
        const double now = glfwGetTime();
        deltaTime = now - lastFrameTime;
        lastFrameTime = now;

        frameGate();
        renderFrame();

        mouseLook(window);
        glfwPollEvents();
        movementAndFootsteps(window);
        shooting(window);
        updateTuningBar(window);
        const bool keepRunning = glfwGetKey(window, GLFW_KEY_ESCAPE) == GLFW_RELEASE;
        glfwSwapBuffers(window);
        const GLenum error = glGetError();
        if (error != GL_NO_ERROR) std::cerr << glErrorMessage(error) << std::endl;
        if (!keepRunning) break;
    }

    tearDown();
    gContactAddedCallback = nullptr;
    delete debugDrawer;
    glfwTerminate();
    return 0;
}

} // namespace brelt
