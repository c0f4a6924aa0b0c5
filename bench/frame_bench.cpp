// Frame benchmark: level 1 rendered along a fixed camera path, as the game renders it and as a
// reference that draws the same meshes through the same passes with nothing else (no uniform
// look-ups by name, no bar). Prints median and 90th percentile frame
// times and the time per pass.   xvfb-run -a -s "-screen 0 1024x768x24 -noreset" build/bench/brelt_frame_bench
#include "support/TestSupport.h"

#include "app/App.h"
#include "content/Content.h"
#include "gameplay/Gameplay.h"
#include "render/Render.h"
#include "scene/Scene.h"
#include "ui/Ui.h"

#include <GLFW/glfw3.h>
#include <btBulletDynamicsCommon.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace brelt;
using Clock = std::chrono::steady_clock;

namespace {

// The camera walks the first corridors of level 1 and looks about as it goes.
void placeCamera(int frame, int frames) {
    const float t = float(frame) / float(frames);
    const glm::vec3 points[] = {{4, 5, 48}, {44, 5, 48}, {44, 5, 16}, {84, 5, 16}, {84, 5, 80}};
    const float segment = t * 4.0f;
    const int i = std::min(3, int(segment));
    player->position = glm::mix(points[i], points[i + 1], segment - float(i));
    horizontalAngle = float(M_PI / 2) + 0.6f * std::sin(6.28f * t * 2.0f);
    verticalAngle = 0.0f;
    mouseLookAt(512.0, 384.0);
    glUseProgram(graphics.meshShader->program);
    placeFlashlight();
}

struct Figures {
    std::vector<double> frames;
    std::map<std::string, double> passes;
};

double since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void clearWindow() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glClear(GL_DEPTH_BUFFER_BIT);
}

// Runs one step of a frame; when timed, waits for it to finish and adds its time to its pass.
template <typename Body>
void step(Figures& f, bool timed, const char* name, Body body) {
    const auto start = Clock::now();
    body();
    if (!timed) return;
    glFinish();
    f.passes[name] += since(start);
}

// One frame as the game draws it, with glFinish between the steps for per-step figures.
void gameFrame(Figures& f, bool timed) {
    step(f, timed, "shadow pass", [] { shadowPass(); });
    step(f, timed, "scene pass", [] { scenePass(); });
    step(f, timed, "copy pass", [] {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        plainCopyPass();
    });
    step(f, timed, "bar", [] { ui::drawBars(); });
    graphics.previousViewProjectionMatrix = graphics.viewProjectionMatrix;
}

void referenceFrame(Figures& f, bool timed) {
    step(f, timed, "shadow pass", [] { shadowPass(); });
    step(f, timed, "scene pass", [] { scenePass(); });
    step(f, timed, "copy pass", [] {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        plainCopyPass();
    });
}

Figures run(bool game, int frames, GLFWwindow* window, bool perPass) {
    Figures f;
    for (int i = 0; i < frames; ++i) {
        placeCamera(i, frames);
        const auto start = Clock::now();
        clearWindow();
        if (perPass) {
            if (game) gameFrame(f, true);
            else referenceFrame(f, true);
        } else if (game) {
            renderFrame();
            ui::drawBars();
        } else {
            referenceFrame(f, false);
        }
        glfwSwapBuffers(window);
        glFinish();
        f.frames.push_back(since(start));
    }
    for (auto& [name, total] : f.passes) total /= frames;
    return f;
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[size_t(p * double(v.size() - 1))];
}

} // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 300;
    GLFWwindow* window = testing_support::glContext();
    GLDebugDrawer drawer;
    startUp(&drawer);
    std::printf("level 1: %zu wall, %zu floor, %zu crate meshes, %zu enemies; %d frames along the path\n",
                wallMeshes.size(), floorMeshes.size(), crateMeshes.size(), enemies.size(), frames);
    run(true, 30, window, false); // warm-up: shader compilation and caches
    // Interleaved rounds, so that both paths see the same machine load.
    Figures game, reference;
    for (int round = 0; round < 3; ++round) {
        Figures g = run(true, frames / 3, window, false), r = run(false, frames / 3, window, false);
        game.frames.insert(game.frames.end(), g.frames.begin(), g.frames.end());
        reference.frames.insert(reference.frames.end(), r.frames.begin(), r.frames.end());
    }
    const Figures gamePasses = run(true, 60, window, true), referencePasses = run(false, 60, window, true);
    auto report = [](const char* name, const Figures& f, const Figures& passes) {
        std::printf("%-9s frame median %.2f ms, 90th percentile %.2f ms\n", name, percentile(f.frames, 0.5),
                    percentile(f.frames, 0.9));
        for (const auto& [pass, ms] : passes.passes) std::printf("          %-12s %.3f ms\n", pass.c_str(), ms);
    };
    report("game", game, gamePasses);
    report("reference", reference, referencePasses);
    std::printf("game / reference (median): %.3f\n", percentile(game.frames, 0.5) / percentile(reference.frames, 0.5));
    tearDown();
    return 0;
}
