// brelt-levelgen: a player's own maze from a text map, or one of the game's own mazes from its
// seed, as a level folder the game plays with --level.
//   brelt-levelgen <map file> <output folder>      the map's level as level1.blt and OBJ/Level1/
//   brelt-levelgen --maze SEED [--step N] <output folder>
//                                                  the maze as mazeSEED.blt, its models and its
//                                                  text map mazeSEED.map (change it, build it again)
#include "gameplay/Gameplay.h"
#include "maze/Maze.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A new level is made in a folder of its own beside the output folder (on the same disk, so that
// it moves into place by renames), and moved into the output folder only once it is accepted: a
// refused map leaves the folder as it was. Empty when the folder cannot be made.
std::string stagingFolder(const std::string& out) {
    fs::path target = fs::absolute(out).lexically_normal();
    if (!target.has_filename()) target = target.parent_path();
    std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".new-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) return "";
    return pattern;
}

// Every file made in `staging` renamed to its place under `out`, the level files last, so that a
// level file never names models that are not there yet; then the staging folder goes. Empty, or
// what failed.
std::string moveIntoPlace(const std::string& staging, const std::string& out) {
    std::error_code error;
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(staging, error))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::stable_partition(files.begin(), files.end(), [](const fs::path& file) { return file.extension() != ".blt"; });
    for (const fs::path& file : files) {
        const fs::path target = fs::path(out) / fs::relative(file, staging, error);
        if (!error) fs::create_directories(target.parent_path(), error);
        if (!error) fs::rename(file, target, error);
        if (error) return "cannot put " + target.string() + " in place: " + error.message();
    }
    fs::remove_all(staging, error);
    return "";
}

// Removes the staging folder when the level was not accepted (or once it is moved).
struct Staging {
    std::string folder;
    ~Staging() {
        std::error_code ignored;
        if (!folder.empty()) fs::remove_all(folder, ignored);
    }
};

// What the proof's people did, and the way the first-time one walked, so that anyone can see the
// margin.
void reportProof(const brelt::ProofPlays& plays, const std::string& mapText) {
    std::printf("played as a person plays it:\n");
    const struct {
        const char* who;
        const brelt::RoutePlay& play;
    } lines[] = {{"on a first try, sprinting", plays.firstTimeSprint},
                 {"on a first try, walking", plays.firstTimeWalk},
                 {"knowing the way, sprinting", plays.knowingSprint}};
    for (const auto& line : lines)
        if (line.play.seconds > 0) std::printf("  %s: %s\n", line.who, brelt::describePlay(line.play).c_str());
    const brelt::maze::WalkPicture walk = brelt::maze::firstTimePicture(mapText);
    if (walk.firstTimeCells > 0)
        std::printf("the way walked on a first try ('+'): %d cells, the shortest way %d\n%s", walk.firstTimeCells,
                    walk.shortestCells, walk.rows.c_str());
}

int usage(const char* program) {
    std::fprintf(stderr,
                 "usage: %s <map file> <output folder>\n"
                 "       %s --maze SEED [--step N] <output folder>\n"
                 "One character per 8 x 8 cell; columns run along +x (column 1 starts at x = 0), rows\n"
                 "along +z. '#' wall, '.' floor, 'P' player start, 'C' crate, 'E' enemy, '~' pit,\n"
                 "'F' finish area, 'X' the finish object (beyond the win line x = 243: column 33 or\n"
                 "later, inside 'F' cells). Optional lines: \"darkness X Z\", \"enemy X Z\", and\n"
                 "\"west N\": the map's first column lies N columns further west (a larger maze).\n"
                 "--maze writes the game's own maze of that seed (a whole number), as brelt --maze SEED\n"
                 "plays it, with its text map; --step N the maze of that seed N steps into a run (as the\n"
                 "bar and the records name it: \"maze SEED step N\"), larger and harder with each step.\n",
                 program, program);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if ((argc == 4 || argc == 6) && std::string(argv[1]) == "--maze") {
        std::uint64_t seed = 0, step = 0;
        if (!brelt::maze::readSeed(argv[2], seed)) return usage(argv[0]);
        if (argc == 6 && (std::string(argv[3]) != "--step" || !brelt::maze::readSeed(argv[4], step) ||
                          step > std::uint64_t(brelt::maze::mostSteps)))
            return usage(argv[0]);
        const std::string out = argv[argc - 1];
        Staging staging{stagingFolder(out)};
        std::string levelFile;
        brelt::ProofPlays plays;
        std::string failed = staging.folder.empty()
                                 ? "Cannot make a folder beside " + out
                                 : brelt::writeProvenMaze(seed, int(step), staging.folder, levelFile, nullptr, &plays);
        std::string mapText;
        if (failed.empty()) brelt::readWholeFile(levelFile.substr(0, levelFile.size() - 4) + ".map", mapText);
        if (failed.empty()) failed = moveIntoPlace(staging.folder, out);
        if (!failed.empty()) {
            std::fprintf(stderr, "%s\n", failed.c_str());
            return 1;
        }
        levelFile = (fs::path(out) / fs::path(levelFile).filename()).string();
        reportProof(plays, mapText);
        std::printf("maze %s, step %llu written to %s; play it with: brelt --level %s\n", argv[2],
                    static_cast<unsigned long long>(step), levelFile.c_str(), levelFile.c_str());
        return 0;
    }
    if (argc != 3 || std::string(argv[1]) == "--help" || std::strncmp(argv[1], "--", 2) == 0) return usage(argv[0]);
    const std::string map = argv[1], out = argv[2];
    Staging staging{stagingFolder(out)};
    if (staging.folder.empty()) {
        std::fprintf(stderr, "Cannot make a folder beside %s\n", out.c_str());
        return 1;
    }
    if (!brelt::maze::generateLevel(map, staging.folder, false, brelt::maze::LevelRules::OwnMaze)) return 1;
    // The builder's word is an estimate; the game has the last by playing the level out as a
    // person would. A level it refuses never reaches the output folder.
    const std::string levelFile = staging.folder + "/level1.blt";
    std::string mapText;
    brelt::readWholeFile(map, mapText); // the builder read it a moment ago
    const brelt::ProofPlays plays =
        brelt::playProof(levelFile, brelt::proofRoutes(mapText), brelt::ProofRules::Winnable, {}, true);
    if (!plays.refusal.empty()) {
        std::printf("level refused: played as a person plays it, %s\n", plays.refusal.c_str());
        return 1;
    }
    reportProof(plays, mapText);
    const std::string failed = moveIntoPlace(staging.folder, out);
    if (!failed.empty()) {
        std::fprintf(stderr, "%s\n", failed.c_str());
        return 1;
    }
    std::printf("level written to %s/level1.blt; play it with: brelt --level %s/level1.blt\n", out.c_str(),
                out.c_str());
    return 0;
}
