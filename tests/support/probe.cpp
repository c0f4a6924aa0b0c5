// The probe: runs one piece of the game in a process of its own, for the paths that end the
// process (fatal messages and exit codes), and reports what it built on standard output.
//   brelt_probe start-values                (the play values as the process starts)
//   brelt_probe shader <vertex path> <fragment path>
//   brelt_probe level                      (in a folder holding Brelt/)
//   brelt_probe play-again <times>         (the whole start-up, then Enter on the end picture)
//   brelt_probe first-mesh <path> | meshes <path>
//   brelt_probe sound-init <channels>
//   brelt_probe rms <raw mix> <from seconds> <to seconds>   (16-bit stereo 44.1 kHz, as the sound library's wave writer writes)
//   brelt_probe peak|sharp-peak <raw mix> <from> <to>        (loudest 20 ms within; sharp: high frequencies only)
//   brelt_probe onsets <raw mix>                              (sharp rises of loudness, such as shots)
#include "support/TestSupport.h"

#include "app/App.h"
#include "audio/Audio.h"
#include "gpu/Gpu.h"
#include "gameplay/Gameplay.h"
#include "scene/Scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using testing_support::readLeftChannel;
using testing_support::rms;
using testing_support::testWorld;

int main(int argc, char** argv) {
    const std::string scenario = argc > 1 ? argv[1] : "";
    using namespace brelt;
    if (scenario == "start-values") {
        std::printf("%s", testing_support::describePlayValues().c_str());
        return 0;
    }
    if (scenario == "shader" && argc == 4) {
        testing_support::glContext();
        ShaderProgram program(argv[2], argv[3]);
        std::printf("built %u\n", program.program);
        return 0;
    }
    if (scenario == "play-again" && argc == 3) {
        testing_support::GameWorld world(true);
        const int times = std::atoi(argv[2]);
        for (int i = 0; i < times; ++i) {
            testWorld().game.phase = GamePhase::Lost;
            world.playAgain();
        }
        std::printf("played again %d times: player %d enemies %zu health %d\n", times, testWorld().level.player != nullptr,
                    testWorld().level.enemies.size(), testWorld().level.player ? testWorld().level.player->health : -1);
        return 0;
    }
    if (scenario == "level") {
        testing_support::GameWorld world;
        world.loadLevel();
        std::printf("player %d darkness %d enemies %zu walls %zu floors %zu crates %zu\n", testWorld().level.player != nullptr,
                    testWorld().level.darkness != nullptr, testWorld().level.enemies.size(), testWorld().level.wallMeshes.size(), testWorld().level.floorMeshes.size(), testWorld().level.crateMeshes.size());
        return 0;
    }
    if ((scenario == "first-mesh" || scenario == "meshes") && argc == 3) {
        testing_support::GameWorld world;
        if (scenario == "first-mesh") loadFirstMesh(argv[2]);
        else testWorld().level.wallMeshes = loadMeshes(argv[2], testWorld().physics.dynamicsWorld, testWorld().level.wallMeshes);
        std::printf("imported\n");
        return 0;
    }
    if (scenario == "sound-init" && argc == 3) {
        audio::Mixer* mixer = nullptr;
        exitOnSoundError(audio::Mixer::open(std::atoi(argv[2]), Headphones::Auto, &mixer));
        std::printf("sound ready%s\n", mixer->isSilentOutput() ? " (silent output)" : "");
        mixer->close();
        return 0;
    }
    if (scenario == "rms" && argc == 5) {
        const std::vector<short> s = readLeftChannel(argv[2]);
        std::printf("%.1f\n", rms(s, size_t(std::atof(argv[3]) * 44100), size_t(std::atof(argv[4]) * 44100)));
        return 0;
    }
    if ((scenario == "peak" || scenario == "sharp-peak") && argc == 5) {
        std::vector<short> s = readLeftChannel(argv[2]);
        if (scenario == "sharp-peak") // the first difference keeps the high, sharp part of the sound
            for (size_t i = s.size(); i-- > 1;) s[i] = short(std::clamp(int(s[i]) - int(s[i - 1]), -32768, 32767));
        const size_t window = 882, from = size_t(std::max(0.0, std::atof(argv[3])) * 44100);
        const size_t to = std::min(s.size(), size_t(std::atof(argv[4]) * 44100));
        double loudest = 0.0;
        for (size_t start = from; start + window <= to; start += window / 2)
            loudest = std::max(loudest, rms(s, start, start + window));
        std::printf("%.1f\n", loudest);
        return 0;
    }
    if (scenario == "onsets" && argc == 3) {
        const std::vector<short> s = readLeftChannel(argv[2]);
        const size_t window = 441; // 10 ms
        double previous = 0.0;
        int onsets = 0;
        size_t quietUntil = 0;
        for (size_t start = 0; start + window <= s.size(); start += window) {
            const double level = rms(s, start, start + window);
            if (start >= quietUntil && level > 3000.0 && level > 4.0 * previous) {
                ++onsets;
                quietUntil = start + 10 * window; // one shot, not its echo
            }
            previous = level;
        }
        std::printf("%d\n", onsets);
        return 0;
    }
    std::fprintf(stderr, "unknown scenario\n");
    return 2;
}
