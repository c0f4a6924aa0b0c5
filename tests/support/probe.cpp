// The probe: runs one piece of the game in a process of its own, for the paths that end the
// process (fatal messages and exit codes), and reports what it built on standard output.
//   brelt_probe shader <vertex path> <fragment path>
//   brelt_probe level                      (in a folder holding Brelt/)
//   brelt_probe first-mesh <path> | meshes <path>
//   brelt_probe sound-init <channels>
#include "support/TestSupport.h"

#include "app/App.h"
#include "audio/Audio.h"
#include "content/Content.h"
#include "gameplay/Gameplay.h"
#include "scene/Scene.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const std::string scenario = argc > 1 ? argv[1] : "";
    using namespace brelt;
    if (scenario == "shader" && argc == 4) {
        testing_support::glContext();
        ShaderProgram program(argv[2], argv[3]);
        std::printf("built %u\n", program.program);
        return 0;
    }
    if (scenario == "level") {
        testing_support::GameWorld world;
        world.loadLevel();
        std::printf("player %d darkness %d enemies %zu walls %zu floors %zu crates %zu\n", player != nullptr,
                    darkness != nullptr, enemies.size(), wallMeshes.size(), floorMeshes.size(), crateMeshes.size());
        return 0;
    }
    if ((scenario == "first-mesh" || scenario == "meshes") && argc == 3) {
        testing_support::GameWorld world;
        if (scenario == "first-mesh") loadFirstMesh(argv[2]);
        else wallMeshes = loadMeshes(argv[2], meshShader, dynamicsWorld, wallMeshes);
        std::printf("imported\n");
        return 0;
    }
    if (scenario == "sound-init" && argc == 3) {
        soundResult = FMOD_System_Create(&soundSystem);
        exitOnSoundError(soundResult);
        soundResult = soundSystem->init(std::atoi(argv[2]), FMOD_INIT_NORMAL, nullptr);
        exitOnSoundError(soundResult);
        std::printf("sound ready%s\n", soundSystem->isSilentOutput() ? " (silent output)" : "");
        soundSystem->release();
        return 0;
    }
    std::fprintf(stderr, "unknown scenario\n");
    return 2;
}
