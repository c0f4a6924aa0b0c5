// brelt-levelgen: a player's own maze from a text map, as a level folder the game plays with
// --level. The map's cells are those of tools/content/level1.map; the folder gets level1.blt and
// OBJ/Level1/ with the four level models.
//   brelt-levelgen <map file> <output folder>
#include "maze/Maze.h"

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3 || std::string(argv[1]) == "--help") {
        std::fprintf(stderr,
                     "usage: %s <map file> <output folder>\n"
                     "One character per 8 x 8 cell; columns run along +x (column 1 starts at x = 0), rows\n"
                     "along +z. '#' wall, '.' floor, 'P' player start, 'C' crate, 'E' enemy, '~' pit,\n"
                     "'F' finish area, 'X' the finish object (beyond the win line x = 243: column 33 or\n"
                     "later, inside 'F' cells). Optional lines: \"darkness X Z\", \"enemy X Z\".\n",
                     argv[0]);
        return 2;
    }
    const std::string map = argv[1], out = argv[2];
    std::error_code error;
    std::filesystem::create_directories(out + "/OBJ/Level1", error);
    if (error) {
        std::fprintf(stderr, "cannot create %s/OBJ/Level1: %s\n", out.c_str(), error.message().c_str());
        return 1;
    }
    if (!brelt::maze::generateLevel(map, out, false, brelt::maze::LevelRules::OwnMaze)) return 1;
    std::printf("level written to %s/level1.blt; play it with: brelt --level %s/level1.blt\n", out.c_str(),
                out.c_str());
    return 0;
}
