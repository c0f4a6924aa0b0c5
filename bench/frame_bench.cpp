// Frame benchmark: level 1 rendered along a fixed camera path as the game renders it, plain,
// sprinting (motion blur) and cel-shaded, against the unit of this machine's fill rate measured in
// the same run: one full-screen textured pass (a textured quad over 1024 x 768 into an off-screen
// target). Prints median and 90th percentile frame times in milliseconds and in those units, and
// the time per step of a plain and a sprinting frame, frames full screen on a 1920 x 1080 monitor at each
// render scale and at the one the game chooses, beside the 1024 x 768 window's, and what
// the darkness's vignette, the ghost, the gun in hand and a shot's muzzle flash add to a frame;
// last, plain and sprinting frames along the way a person walks through level 1 and through maze 42
// as step 10 of a run makes it (ten times level 1's floor), side by side.
// With "start" first, only the game at the start view and its first frame with a shot's flash.
//   xvfb-run -a -s "-screen 0 1024x768x24 -noreset" build/bench/brelt_frame_bench [start] [FRAMES]
#include "support/TestSupport.h"

#include "app/App.h"
#include "gpu/Gpu.h"
#include "gameplay/Gameplay.h"
#include "maze/Maze.h"
#include "render/Render.h"
#include "scene/Scene.h"
#include "ui/Ui.h"

#include <GLFW/glfw3.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace brelt;
using testing_support::testSession;
using testing_support::testWorld;
using Clock = std::chrono::steady_clock;

namespace {

// The tuning bar's switches and the ghost, as the frame loop hands them to each frame.
PictureSwitches picture;
GhostStand ghostShown;

// The camera walks the first corridors of level 1 and looks about as it goes.
void placeCamera(int frame, int frames) {
    const float t = float(frame) / float(frames);
    const glm::vec3 points[] = {{4, 5, 48}, {44, 5, 48}, {44, 5, 16}, {84, 5, 16}, {84, 5, 80}};
    const float segment = t * 4.0f;
    const int i = std::min(3, int(segment));
    testWorld().level.player->position = glm::mix(points[i], points[i + 1], segment - float(i));
    testWorld().horizontalAngle = float(M_PI / 2) + 0.6f * std::sin(6.28f * t * 2.0f);
    testWorld().verticalAngle = 0.0f;
    turnView(testWorld(), {0.0f, 0.0f});
    placeFlashlight(testWorld());
}

struct Figures {
    std::vector<double> frames;
    std::map<std::string, double> passes;
};

double since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[size_t(p * double(v.size() - 1))];
}

// The unit: one textured quad over the whole 1024 x 768 target, nothing else.
class FullScreenPass {
public:
    FullScreenPass() {
        glGenTextures(1, &color_);
        glBindTexture(GL_TEXTURE_2D, color_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, screenWidth, screenHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &target_);
        glBindFramebuffer(GL_FRAMEBUFFER, target_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    ~FullScreenPass() {
        glDeleteFramebuffers(1, &target_);
        glDeleteTextures(1, &color_);
    }
    double timeOnce() {
        glFinish();
        const auto start = Clock::now();
        glBindFramebuffer(GL_FRAMEBUFFER, target_);
        glDisable(GL_DEPTH_TEST);
        plainCopyPass(sceneImage());
        glFinish();
        glEnable(GL_DEPTH_TEST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return since(start);
    }

private:
    GLuint target_ = 0, color_ = 0;
};

// Runs one step of a frame; when timed, waits for it to finish and adds its time to its pass.
template <typename Body>
void step(Figures& f, bool timed, const char* name, Body body) {
    const auto start = Clock::now();
    body();
    if (!timed) return;
    glFinish();
    f.passes[name] += since(start);
}

// One frame as the game draws it, with glFinish between the steps for per-step figures; a
// sprinting one (its view moving) draws its scene smaller into the scene's image and blurs that
// into the frame.
void gameFrame(Figures& f, bool timed) {
    sendFlashlight(testWorld().lamp); // the lamp's place decides how many pixels the scene pass shades
    step(f, timed, "shadow pass", [] { shadowPass(testWorld()); });
    if (testWorld().pace.sprinting) {
        step(f, timed, "scene pass", [] { scenePass(testWorld(), graphicsState().sceneFramebuffer, blurShrink); });
        step(f, timed, "motion blur", [] {
            glDisable(GL_DEPTH_TEST);
            glBindFramebuffer(GL_FRAMEBUFFER, frameTarget());
            motionBlurPass(testWorld(), sceneImage());
            glEnable(GL_DEPTH_TEST);
        });
    } else {
        step(f, timed, "scene pass", [] { scenePass(testWorld(), frameTarget()); });
    }
    step(f, timed, "aiming mark", [] { drawAimMark(testWorld()); });
    step(f, timed, "bar", [] { ui::drawBars(testWorld(), testSession().settings); });
    keepViewForBlur();
}

enum class Look { Plain, Sprinting, CelShaded };
const char* const lookNames[] = {"plain", "sprinting", "cel-shaded"};

Figures run(Look lookNow, int frames, GLFWwindow* window, bool perPass) {
    testWorld().pace.sprinting = lookNow == Look::Sprinting;
    picture.celShading = lookNow == Look::CelShaded;
    testWorld().deltaTime = 1.0 / 60.0;
    Figures f;
    for (int i = 0; i < frames; ++i) {
        placeCamera(i, frames);
        const auto start = Clock::now();
        if (perPass) {
            gameFrame(f, true);
        } else {
            renderFrame(testWorld(), testSession().settings, picture, ghostShown);
            ui::drawBars(testWorld(), testSession().settings);
        }
        glfwSwapBuffers(window);
        glFinish();
        f.frames.push_back(since(start));
    }
    for (auto& [name, total] : f.passes) total /= frames;
    return f;
}

// The player at level 1's start, looking down the first corridor, the lamp placed.
void faceStartView() {
    testWorld().level.player->position = glm::vec3(4, 5, 48);
    testWorld().horizontalAngle = 1.5708f;
    testWorld().verticalAngle = 0.0f;
    turnView(testWorld(), {0.0f, 0.0f});
    placeFlashlight(testWorld());
}

// The game's own frame at level 1's start view, the player standing still: the world's update,
// the frame and the bar, as the frame loop runs them.
std::vector<double> startViewFrames(int frames, GLFWwindow* window) {
    testWorld().pace.sprinting = picture.celShading = false;
    faceStartView();
    std::vector<double> times;
    for (int i = 0; i < frames; ++i) {
        const auto start = Clock::now();
        testWorld().deltaTime = 1.0 / 60.0;
        updateScene(testWorld(), testSession());
        renderFrame(testWorld(), testSession().settings, picture, ghostShown);
        ui::drawBars(testWorld(), testSession().settings);
        glfwSwapBuffers(window);
        glFinish();
        times.push_back(since(start));
    }
    return times;
}

} // namespace

int main(int argc, char** argv) {
    // "start FRAMES": only the game at the start view, for comparing two builds or shaders in turns.
    const bool startOnly = argc > 1 && std::string(argv[1]) == "start";
    if (startOnly) --argc, ++argv;
    const int frames = argc > 1 ? std::max(3, std::atoi(argv[1])) : 300;
    GLFWwindow* window = testing_support::glContext();
    GLDebugDrawer drawer;
    startUp(testWorld(), testSession(), &drawer);
    std::printf("level 1: %zu wall, %zu floor, %zu crate meshes, %zu enemies; %d frames along the path per look\n",
                testWorld().level.wallMeshes.size(), testWorld().level.floorMeshes.size(), testWorld().level.crateMeshes.size(), testWorld().level.enemies.size(), frames);
    for (Look l : {Look::Plain, Look::Sprinting, Look::CelShaded}) run(l, 10, window, false); // shaders, caches
    FullScreenPass unitPass;
    if (startOnly) {
        std::vector<double> unit;
        for (int i = 0; i < 20; ++i) unit.push_back(unitPass.timeOnce());
        const std::vector<double> game = startViewFrames(frames, window);
        std::printf("unit %.2f ms; game at the start view: frame median %6.2f ms = %5.2f passes\n", percentile(unit, 0.5),
                    percentile(game, 0.5), percentile(game, 0.5) / percentile(unit, 0.5));
        // The first shot's frame after start-up against the next: the same, when start-up's frames
        // left the driver nothing to make for it (run with MESA_SHADER_CACHE_DISABLE=true to see
        // it on a machine's first start).
        double shot[2];
        for (double& ms : shot) {
            testWorld().feedback.muzzleFlashSeconds = muzzleFlashSeconds;
            glFinish();
            const auto start = Clock::now();
            renderFrame(testWorld(), testSession().settings, picture, ghostShown);
            glFinish();
            ms = since(start);
        }
        std::printf("the first frame with a shot's flash %6.2f ms, the next %6.2f ms\n", shot[0], shot[1]);
        tearDown(testWorld());
        return 0;
    }
    // Interleaved rounds, so that every figure sees the same machine load.
    std::vector<double> unit;
    Figures looks[3];
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 20; ++i) unit.push_back(unitPass.timeOnce());
        for (int l = 0; l < 3; ++l) {
            const Figures f = run(Look(l), frames / 3, window, false);
            looks[l].frames.insert(looks[l].frames.end(), f.frames.begin(), f.frames.end());
        }
    }
    const double u = percentile(unit, 0.5);
    std::printf("unit: one full-screen textured pass, median %.2f ms (90th percentile %.2f ms)\n", u,
                percentile(unit, 0.9));
    for (int l = 0; l < 3; ++l) {
        const double median = percentile(looks[l].frames, 0.5), p90 = percentile(looks[l].frames, 0.9);
        std::printf("%-10s frame median %6.2f ms = %5.2f passes, 90th percentile %6.2f ms = %5.2f passes\n",
                    lookNames[l], median, median / u, p90, p90 / u);
    }
    for (const Look l : {Look::Plain, Look::Sprinting}) {
        const Figures steps = run(l, 60, window, true);
        std::printf("%s frame by step (with a glFinish after each):\n", lookNames[int(l)]);
        for (const auto& [pass, ms] : steps.passes) std::printf("          %-12s %6.3f ms = %5.2f passes\n", pass.c_str(), ms, ms / u);
    }
    testWorld().pace.sprinting = false;
    // Full screen on a 1920 x 1080 monitor (a framebuffer of its size standing in for the window):
    // the picture at the monitor's own size, its scene at each render scale and at the one the
    // game chooses itself, in turns with the 1024 x 768 window's plain frame, so that all see the
    // same load.
    const int fullWidth = 1920, fullHeight = 1080;
    std::optional<testing_support::StandInWindow> fullWindow(std::in_place, fullWidth, fullHeight);
    AutoRenderScale chooser;
    // One frame at a size and scale (0: the chooser's), its time; the chooser sees every frame of
    // its own, on the real clock, against a display of 60 frames a second.
    const auto fullFrame = [&](int frame, int count, float scale, bool full) {
        const bool chosen = scale == 0.0f;
        if (full) fullWindow->fit(chosen ? chooser.share() : scale);
        else {
            fitPicture(screenWidth, screenHeight, 1.0f, 0);
            ui::setBarScreenSize(screenWidth, screenHeight);
        }
        placeCamera(frame, count);
        glFinish();
        const auto start = Clock::now();
        renderFrame(testWorld(), testSession().settings, picture, ghostShown);
        ui::drawBars(testWorld(), testSession().settings);
        glFinish();
        const double ms = since(start);
        if (chosen) chooser.noteFrame(ms / 1000.0, std::chrono::duration<double>(Clock::now().time_since_epoch()).count(), 1.0 / 60.0);
        return ms;
    };
    const float scales[] = {1.0f, 0.75f, 0.6f, 0.5f, 0.0f};
    std::vector<double> fullTimes[std::size(scales)], windowTimes;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < frames / 6; ++i) windowTimes.push_back(fullFrame(i, frames / 6, 1.0f, false));
        for (std::size_t k = 0; k < std::size(scales); ++k)
            for (int i = 0; i < frames / 6; ++i) fullTimes[k].push_back(fullFrame(i, frames / 6, scales[k], true));
    }
    // The chooser once more, long enough to settle (it steps once a second).
    std::vector<double> settled;
    for (int i = 0; i < 400 && (settled.size() < 60 || i < 200); ++i) {
        const double ms = fullFrame(i, 400, 0.0f, true);
        if (i >= 200) settled.push_back(ms);
    }
    fullWindow.reset(); // the 1024 x 768 window's again
    const double windowMedian = percentile(windowTimes, 0.5);
    std::printf("1024 x 768 window: plain frame median %6.2f ms = %5.2f passes\n", windowMedian, windowMedian / u);
    for (std::size_t k = 0; k + 1 < std::size(scales); ++k) {
        const double median = percentile(fullTimes[k], 0.5);
        std::printf("1920 x 1080, render scale %.2f (%4d x %4d): frame median %6.2f ms = %5.2f passes, %.2f times the window's\n",
                    double(scales[k]), int(std::lround(fullWidth * scales[k])), int(std::lround(fullHeight * scales[k])), median,
                    median / u, median / windowMedian);
    }
    std::printf("1920 x 1080, render scale auto: frame median %6.2f ms in turns; settled at %.2f, %6.2f ms, %.2f times the window's\n",
                percentile(fullTimes[std::size(scales) - 1], 0.5), double(chooser.share()), percentile(settled, 0.5),
                percentile(settled, 0.5) / windowMedian);
    // The vignette's cost: plain frames at the start view with the darkness far and at 13 units,
    // where the mesh shader darkens nearly every pixel.
    const auto startFrameMedian = [&](float darknessDistance) {
        faceStartView();
        testWorld().level.darkness->position = testWorld().level.player->position - glm::vec3(darknessDistance, 0.0f, 0.0f);
        std::vector<double> times;
        for (int i = 0; i < 60; ++i) {
            glFinish();
            const auto start = Clock::now();
            renderFrame(testWorld(), testSession().settings, picture, ghostShown);
            glFinish();
            times.push_back(since(start));
            glfwSwapBuffers(window);
        }
        return percentile(times, 0.5);
    };
    const glm::vec3 darknessBefore = testWorld().level.darkness->position;
    const double withoutVignette = startFrameMedian(200.0f), withVignette = startFrameMedian(13.0f);
    testWorld().level.darkness->position = darknessBefore;
    std::printf("start view: frame %6.2f ms; with the darkness's vignette at 13 units %6.2f ms = %+5.2f passes\n",
                withoutVignette, withVignette, (withVignette - withoutVignette) / u);
    // The ghost of a best run standing ahead in the lamp's light (at the nearest it is drawn in full), against none.
    const float ghostBenchDistance = argc > 2 ? float(std::atof(argv[2])) : ghostInFullFrom();
    faceStartView();
    const glm::vec3 ahead = glm::normalize(glm::vec3(testWorld().lamp.direction.x, 0.0f, testWorld().lamp.direction.z));
    ghostShown = GhostStand{true, testWorld().level.player->position + ghostBenchDistance * ahead, 0.0f};
    // Interleaved, so that both see the same load; the nearest it is drawn in full.
    std::vector<double> without, with;
    for (int round = 0; round < 5; ++round) {
        testSession().settings.ghost = false;
        without.push_back(startFrameMedian(200.0f));
        testSession().settings.ghost = true;
        with.push_back(startFrameMedian(200.0f));
    }
    ghostShown = GhostStand{};
    const double withoutGhost = percentile(without, 0.5), withGhost = percentile(with, 0.5);
    std::printf("start view: frame %6.2f ms; with the ghost %.0f units ahead %6.2f ms = %+5.2f passes\n", withoutGhost,
                double(ghostBenchDistance), withGhost, (withGhost - withoutGhost) / u);
    // The gun in the hand against none, and a frame with a shot's muzzle flash (every pixel
    // shaded) against one without, interleaved as the ghost's.
    scene::Mesh* gun = testWorld().level.gunMesh;
    std::vector<double> noGun, withGun, noFlash, withFlash;
    for (int round = 0; round < 5; ++round) {
        testWorld().level.gunMesh = nullptr;
        noGun.push_back(startFrameMedian(200.0f));
        testWorld().level.gunMesh = gun;
        withGun.push_back(startFrameMedian(200.0f));
        noFlash.push_back(startFrameMedian(200.0f));
        testWorld().feedback.muzzleFlashSeconds = muzzleFlashSeconds;
        withFlash.push_back(startFrameMedian(200.0f));
        testWorld().feedback.muzzleFlashSeconds = 0.0f;
    }
    const double gunOff = percentile(noGun, 0.5), gunOn = percentile(withGun, 0.5);
    const double flashOff = percentile(noFlash, 0.5), flashOn = percentile(withFlash, 0.5);
    std::printf("start view: frame %6.2f ms; with the gun in hand %6.2f ms = %+5.2f passes\n", gunOff, gunOn,
                (gunOn - gunOff) / u);
    std::printf("start view: frame %6.2f ms; with a shot's muzzle flash %6.2f ms = %+5.2f passes\n", flashOff, flashOn,
                (flashOn - flashOff) / u);
    // A large maze beside level 1: the camera along the way a person walks each (its first 60
    // cells), plain and sprinting, the two levels in turns so that both see the same load.
    std::string mazeFile;
    const std::string mazes = (std::filesystem::temp_directory_path() / "brelt-frame-bench").string();
    const std::string refused = writeProvenMaze(42, 10, mazes, mazeFile);
    if (!refused.empty()) std::printf("no maze of step 10: %s\n", refused.c_str());
    struct Walked {
        const char* name;
        std::string file, map;
        std::vector<maze::RoutePoint> route;
        std::vector<double> plain, sprinting;
    } walked[] = {{"level 1", levelPath(1), std::string(BRELT_SOURCE_DIR) + "/tools/content/level1.map", {}, {}, {}},
                  {"step 10", mazeFile, mazes + "/maze42.map", {}, {}, {}}};
    for (Walked& w : walked) {
        std::string text;
        readWholeFile(w.map, text);
        w.route = maze::mapRoute(text);
        w.route.resize(std::min<std::size_t>(w.route.size(), 60));
    }
    std::vector<double> mazeUnit;
    for (int round = 0; round < 3 && refused.empty(); ++round) {
        for (int i = 0; i < 20; ++i) mazeUnit.push_back(unitPass.timeOnce());
        for (Walked& w : walked) {
            playLevel(testWorld(), testSession(), w.file);
            deleteTuningBars();
            for (const bool sprinting : {false, true}) {
                testWorld().pace.sprinting = sprinting;
                for (int i = 0; i < frames / 3; ++i) {
                    const float along = float(i) / float(frames / 3) * float(w.route.size() - 1);
                    const std::size_t at = std::min(w.route.size() - 2, std::size_t(along));
                    const maze::RoutePoint a = w.route[at], b = w.route[at + 1];
                    const float t = along - float(at);
                    testWorld().level.player->position =
                        glm::vec3(float(a.x + (b.x - a.x) * t), 5.0f, float(a.z + (b.z - a.z) * t));
                    testWorld().horizontalAngle = std::atan2(float(b.x - a.x), float(b.z - a.z));
                    testWorld().verticalAngle = 0.0f;
                    turnView(testWorld(), {0.0f, 0.0f});
                    placeFlashlight(testWorld());
                    const auto start = Clock::now();
                    renderFrame(testWorld(), testSession().settings, picture, ghostShown);
                    glfwSwapBuffers(window);
                    glFinish();
                    (sprinting ? w.sprinting : w.plain).push_back(since(start));
                }
            }
            testWorld().pace.sprinting = false;
        }
    }
    if (refused.empty()) {
        const double mu = percentile(mazeUnit, 0.5);
        for (const Walked& w : walked)
            std::printf("along %-8s plain median %6.2f ms = %5.2f passes, sprinting %6.2f ms = %5.2f passes\n", w.name,
                        percentile(w.plain, 0.5), percentile(w.plain, 0.5) / mu, percentile(w.sprinting, 0.5),
                        percentile(w.sprinting, 0.5) / mu);
        std::printf("step 10 against level 1: plain %.2f times, sprinting %.2f times\n",
                    percentile(walked[1].plain, 0.5) / percentile(walked[0].plain, 0.5),
                    percentile(walked[1].sprinting, 0.5) / percentile(walked[0].sprinting, 0.5));
        playLevel(testWorld(), testSession(), levelPath(1));
    }
    std::filesystem::remove_all(mazes);
    // Last: the world's update moves the enemies and the darkness.
    const std::vector<double> game = startViewFrames(60, window);
    std::printf("game at the start view: frame median %6.2f ms = %5.2f passes\n", percentile(game, 0.5),
                percentile(game, 0.5) / u);
    tearDown(testWorld());
    return 0;
}
