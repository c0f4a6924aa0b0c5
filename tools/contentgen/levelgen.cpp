// brelt-levelgen: a player's own maze from a text map, or one of the game's own mazes from its
// seed, as a level folder the game plays with --level.
//   brelt-levelgen <map file> <output folder>      the map's level as level1.blt and OBJ/Level1/
//   brelt-levelgen --maze SEED <output folder>     the maze as mazeSEED.blt, its models and its
//                                                  text map mazeSEED.map (change it, build it again)
#include "app/App.h"
#include "gameplay/Gameplay.h"
#include "maze/Maze.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

int usage(const char* program) {
    std::fprintf(stderr,
                 "usage: %s <map file> <output folder>\n"
                 "       %s --maze SEED <output folder>\n"
                 "One character per 8 x 8 cell; columns run along +x (column 1 starts at x = 0), rows\n"
                 "along +z. '#' wall, '.' floor, 'P' player start, 'C' crate, 'E' enemy, '~' pit,\n"
                 "'F' finish area, 'X' the finish object (beyond the win line x = 243: column 33 or\n"
                 "later, inside 'F' cells). Optional lines: \"darkness X Z\", \"enemy X Z\".\n"
                 "--maze writes the game's own maze of that seed (a whole number), as brelt --maze SEED\n"
                 "plays it, with its text map.\n",
                 program, program);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--maze") {
        std::uint64_t seed = 0;
        if (!brelt::maze::readSeed(argv[2], seed)) return usage(argv[0]);
        const std::string out = argv[3];
        std::string levelFile;
        const std::string failed = brelt::writeProvenMaze(seed, 0, out, levelFile);
        if (!failed.empty()) {
            std::fprintf(stderr, "%s\n", failed.c_str());
            return 1;
        }
        std::printf("maze %s written to %s; play it with: brelt --level %s\n", argv[2], levelFile.c_str(),
                    levelFile.c_str());
        return 0;
    }
    if (argc != 3 || std::string(argv[1]) == "--help" || std::strncmp(argv[1], "--", 2) == 0) return usage(argv[0]);
    const std::string map = argv[1], out = argv[2];
    if (!brelt::maze::generateLevel(map, out, false, brelt::maze::LevelRules::OwnMaze)) return 1;
    // The builder's word is an estimate; the game has the last by playing the level out as a
    // person would. A level it refuses is taken away again.
    const std::string levelFile = out + "/level1.blt";
    std::ifstream mapFile(map);
    const std::string mapText((std::istreambuf_iterator<char>(mapFile)), std::istreambuf_iterator<char>());
    std::vector<glm::vec2> route;
    for (const brelt::maze::RoutePoint& p : brelt::maze::mapRoute(mapText)) route.emplace_back(p.x, p.z);
    const std::string refused = brelt::proveInPlay(levelFile, route, brelt::ProofRules::Winnable);
    if (!refused.empty()) {
        std::printf("level refused: played as a person plays it, %s\n", refused.c_str());
        const std::string models = brelt::maze::levelModelPrefix(levelFile);
        std::error_code ignored;
        std::filesystem::remove(levelFile, ignored);
        for (const char* part : {"walls.obj", "floor.obj", "crates.obj", "finish.obj"})
            std::filesystem::remove(models + part, ignored);
        return 1;
    }
    std::printf("level written to %s/level1.blt; play it with: brelt --level %s/level1.blt\n", out.c_str(),
                out.c_str());
    return 0;
}
