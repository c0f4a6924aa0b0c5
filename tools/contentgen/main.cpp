// brelt-contentgen: makes every run-time file of Brelt/ apart from the shader sources, from the
// sources in tools/content, the same bytes on every run.
//   brelt-contentgen <source folder> <output Brelt folder>
#include "Gen.h"

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <source folder> <output Brelt folder>\n", argv[0]);
        return 2;
    }
    const std::string source = argv[1], out = argv[2];
    std::error_code error;
    for (const char* dir : {"", "/OBJ/Level1", "/TEX/pics", "/Sounds"}) {
        std::filesystem::create_directories(out + dir, error);
        if (error) {
            std::fprintf(stderr, "cannot create %s%s\n", out.c_str(), dir);
            return 1;
        }
    }
    if (!brelt::maze::generateLevel(source + "/level1.map", out, true)) return 1;
    if (!gen::generateModels(out) || !gen::generateTextures(out) || !gen::generateSounds(out)) return 1;
    std::printf("content written to %s\n", out.c_str());
    return 0;
}
