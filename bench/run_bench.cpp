// Recorded runs: how large a minute of play is at 60 and at 1000 frames a second (walking with the
// mouse turning every frame and the button pressed now and then, and standing still), and how fast
// `--verify` replays a run (level 1 sprinted by the proof's person), in game seconds per second.
// Run from the repository root (it reads level 1).
//   build/bench/brelt_run_bench
#include "app/App.h"
#include "gameplay/Gameplay.h"
#include "maze/Maze.h"
#include "scene/Scene.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>

using namespace brelt;

namespace {

std::string fileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Bytes of a minute's frames at `perSecond` frames a second.
std::size_t minuteOfPlay(int perSecond, bool moving) {
    RunRecording run;
    run.start(std::size_t(perSecond) * 60);
    maze::Random random(7);
    const std::uint32_t microseconds = std::uint32_t(1000000 / perSecond);
    for (int frame = 0; frame < perSecond * 60; ++frame) {
        FrameActions actions;
        if (moving) {
            actions.moveForward = 1.0f;
            actions.sprint = frame % 600 < 300;
            actions.turn = glm::vec2(float(random.range(-0.02, 0.02)), float(random.range(-0.005, 0.005)));
            actions.fire = frame % (perSecond * 2) < perSecond / 10;
        }
        run.add(microseconds, actions);
    }
    return run.fileBytes().size();
}

} // namespace

int main() {
    for (int perSecond : {60, 1000})
        std::printf("a minute at %4d frames a second: %8zu bytes playing, %8zu bytes standing still\n", perSecond,
                    minuteOfPlay(perSecond, true), minuteOfPlay(perSecond, false));

    // Level 1 sprinted by the proof's person, recorded, then replayed as --verify does.
    std::vector<glm::vec2> route;
    for (const maze::RoutePoint& p : maze::mapRoute(fileBytes("tools/content/level1.map"))) route.emplace_back(p.x, p.z);
    RunRecording run;
    run.start(4000);
    for (int pass = 0; pass < 2; ++pass) {
        OwnWorld own;
        World& world = *own;
        world.level.unseen = true;
        loadLevel(world, levelPath(1));
        const auto start = std::chrono::steady_clock::now();
        if (pass == 0) {
            playRoute(world, route, true, {}, [&](const FrameActions& a) { run.add(proofFrameMicroseconds, a); });
        } else {
            RunReader frames(run.frames);
            RunFrame frame;
            TriggerAfterPause trigger;
            Session session;
            while (readRunFrame(frames, frame) && !world.game.over())
                playFrame(world, session, frame.microseconds / 1e6, frame.actions, trigger);
        }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%s: %.2f game seconds in %.3f s, %.0f game seconds a second (%zu frames, %zu bytes)\n",
                    pass == 0 ? "the proof's sprint, recorded" : "replayed as --verify does", world.game.seconds, wall,
                    world.game.seconds / wall, std::size_t(run.frameCount), run.frames.size());
    }
    return 0;
}
