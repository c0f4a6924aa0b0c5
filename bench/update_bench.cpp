// Simulation benchmark: one updated frame without rendering (the per-frame update with its world
// step, and the movement keys), on level 1 and on level 1 with 100 enemies, or with the number of
// enemies given, and every enemy's sound placed as if all chased the player. Prints
// the level's load time and the memory it added, the time per frame and the heap allocations per
// frame (C++ allocations and the physics library's own).
//   xvfb-run -a -s "-screen 0 1024x768x24 -noreset" build/bench/brelt_update_bench [enemies]
#include "support/TestSupport.h"

#include "app/App.h"
#include "app/Runs.h"
#include "audio/Audio.h"
#include "gpu/Gpu.h"
#include "gameplay/Gameplay.h"
#include "scene/Scene.h"

#include <btBulletDynamicsCommon.h>

#include <LinearMath/btAlignedAllocator.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
std::atomic<long> allocations{0};
void* countedAlloc(size_t size) {
    ++allocations;
    return std::malloc(size);
}
void countedFree(void* p) {
    std::free(p);
}
} // namespace

void* operator new(size_t size) {
    ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}

using namespace brelt;
using testing_support::testSession;
using testing_support::testWorld;
using testing_support::GameFolder;
using testing_support::GameWorld;

namespace {

// Level 1's description with its enemies replaced by `count` enemies spread over the floor cells.
std::string levelWithEnemies(int count) {
    std::ifstream map(std::string(BRELT_SOURCE_DIR) + "/tools/content/level1.map");
    std::vector<std::pair<float, float>> cells;
    std::string line;
    int row = 0;
    while (std::getline(map, line)) {
        if (line.empty() || line[0] == ';' || line.rfind("darkness", 0) == 0 || line.rfind("enemy", 0) == 0) continue;
        for (size_t col = 0; col < line.size(); ++col)
            if (line[col] == '.' && col > 3) cells.push_back({8.0f * float(col) - 4.0f, 8.0f * float(row) + 8.0f});
        ++row;
    }
    std::ostringstream text;
    text << "playerpos\n4\n5\n48\nhAngle\n1.5708\nvAngle\n0\ndarknesspos\n-40\n5\n48\nenemycount\n" << count
          << "\nenemypos\n";
    for (int i = 0; i < count; ++i) {
        const auto& cell = cells[size_t(i * 7) % cells.size()];
        const float offset = float(i / int(cells.size())) * 3.0f; // a second round shares cells, apart
        text << cell.first + offset << "\n6\n" << cell.second << "\n";
    }
    return text.str();
}

// The process's resident memory in MB.
double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

void measure(const char* name, const std::string* levelText) {
    GameFolder folder;
    if (levelText) folder.write("Brelt/level1.blt", *levelText);
    GameWorld world;
    const double memoryBefore = residentMegabytes();
    const auto loadStart = std::chrono::steady_clock::now();
    world.loadLevel();
    std::printf("%-26s loaded in %.0f ms, %.1f MB more resident memory\n", name,
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - loadStart).count(),
                residentMegabytes() - memoryBefore);
    testWorld().level.darkness->speed = 0.0f; // the run is not cut short by the darkness
    turnView(testWorld(), {0.0f, 0.0f});
    FrameActions walk;
    walk.moveForward = 1.0f;
    auto frame = [&] {
        testWorld().deltaTime = 1.0 / 60.0;
        updateScene(testWorld(), testSession());
        applyMovement(testWorld(), walk);
    };
    for (int i = 0; i < 120; ++i) frame(); // settle the bodies
    const int frames = 600;
    const glm::vec3 from = testWorld().level.player->position;
    const long before = allocations.load();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) frame();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const long allocated = allocations.load() - before;
    int awake = 0;
    for (scene::Enemy* e : testWorld().level.enemies) awake += e->body()->isActive();
    std::printf("%-26s %3zu enemies (%d awake): %.3f ms per frame, %.2f heap allocations per frame; "
                "the player walked %.1f units\n",
                name, testWorld().level.enemies.size(), awake, ms / frames, double(allocated) / frames,
                glm::length(testWorld().level.player->position - from));
    // The same frames recorded as a run and noted as the ghost's way, as the window's game does.
    startRecording(testWorld(), testSession());
    startGhost(levelKey(testSession(), testWorld().game.difficulty));
    testWorld().game.phase = GamePhase::Playing;
    const long beforeRecording = allocations.load();
    for (int i = 0; i < frames; ++i) {
        recordFrame(16667, walk);
        frame();
        testWorld().game.seconds += testWorld().deltaTime;
        followGhost(testWorld());
    }
    std::printf("%-26s recorded as a run with the ghost's way noted: %.2f heap allocations per frame (%zu places)\n", name,
                double(allocations.load() - beforeRecording) / frames, ghostState().current.size());
    // Every enemy heard chasing at once (the nearest of them played), from where it is (a line of
    // sight each, for the wall between), mixed by OpenAL Soft into a file as a device would play
    // it: the positional sound's share of a frame on the game's thread.
    const std::string mixFile = "/tmp/brelt-bench-mix.wav", config = "/tmp/brelt-bench-alsoft.conf";
    if (std::FILE* out = std::fopen(config.c_str(), "w")) {
        std::fprintf(out, "[general]\ndrivers = wave\n[wave]\nfile = %s\n", mixFile.c_str());
        std::fclose(out);
    }
    setenv("ALSOFT_CONF", config.c_str(), 1); // before the sound library starts, on this thread alone
    startSound(Headphones::Off);
    const Listener listener{testWorld().level.player->position, testWorld().level.player->viewDirection};
    std::vector<HeardCreature> heard;
    const auto soundStart = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        heard.clear();
        for (const scene::Enemy* enemy : testWorld().level.enemies)
            heard.push_back({enemy->number, enemy->centre(), !inSight(testWorld(), listener.eye, enemy->centre())});
        placeCreatureSounds(listener, heard, 1.0f / 60.0f);
        updateSoundVolumes(listener, testWorld().level.darkness->position, 100.0f, walkBreathingVolume, 1.0f / 60.0f);
    }
    const double soundMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - soundStart).count();
    std::printf("%-26s every enemy heard from where it is: %.3f ms per frame (%zu loops)\n", name, soundMs / frames,
                soundState().creatureLoops.size());
    releaseSound();
    std::remove(mixFile.c_str());
    std::remove(config.c_str());
}

} // namespace

// With a number, measures only level 1 with that many enemies: each count in a process of its own
// shows the memory its load adds (a process reuses what an earlier level freed).
int main(int argc, char** argv) {
    btAlignedAllocSetCustom(countedAlloc, countedFree);
    testing_support::glContext();
    if (argc > 1) {
        const int count = std::atoi(argv[1]);
        const std::string level = levelWithEnemies(count);
        const std::string name = "level 1 with " + std::to_string(count) + " enemies";
        measure(name.c_str(), &level);
        return 0;
    }
    measure("level 1", nullptr);
    const std::string crowded = levelWithEnemies(100);
    measure("level 1 with 100 enemies", &crowded);
    return 0;
}
