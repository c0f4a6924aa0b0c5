// Making and proving the game's own mazes: a run of ten mazes (steps 0 to 9, each larger, one more
// enemy every other step) from a first seed, each seed of the run the one after the last, then ten
// mazes of level 1's size (step 0) and ten of step 10 (ten times its floor) from the seeds after
// those; prints each maze's time for the builder's proof alone, and for the whole as the game
// makes it (the builder's proof, the level folder written, the proof in play), then the median and
// the worst of each set.
//   build/bench/brelt_maze_bench [FIRST_SEED]      (default 1)
#include "gameplay/Gameplay.h"
#include "maze/Maze.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void summary(const char* what, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    const double median = (times[times.size() / 2] + times[(times.size() - 1) / 2]) / 2;
    std::printf("%-16s median %7.1f ms, worst %7.1f ms\n", what, median, times.back());
}

} // namespace

int main(int argc, char** argv) {
    using namespace brelt;
    std::uint64_t seed = 1;
    if (argc > 1 && !maze::readSeed(argv[1], seed)) {
        std::fprintf(stderr, "usage: %s [FIRST_SEED]\n", argv[0]);
        return 2;
    }
    const std::string folder = (std::filesystem::temp_directory_path() / "brelt-maze-bench").string();
    // Steps 0 to 9 of a run, then ten of step 0, then ten of step 10.
    const struct {
        const char* name;
        int firstStep, stepBy;
    } sets[] = {{"a run", 0, 1}, {"level 1's size", 0, 0}, {"step 10", 10, 0}};
    for (const auto& set : sets) {
        std::printf("%s:\n", set.name);
        std::vector<double> proving, whole;
        for (int i = 0, step = set.firstStep; i < 10; ++i, step += set.stepBy, seed = maze::nextMazeSeed(seed)) {
            auto start = std::chrono::steady_clock::now();
            const maze::ProvenMaze made = maze::provenMaze(seed, step);
            proving.push_back(millisecondsSince(start));
            start = std::chrono::steady_clock::now();
            std::string file;
            const std::string failed = writeProvenMaze(seed, step, folder, file);
            if (!failed.empty()) {
                std::fprintf(stderr, "%s\n", failed.c_str());
                return 1;
            }
            whole.push_back(millisecondsSince(start));
            std::printf("step %2d  seed %20llu  builder's proof %6.1f ms (candidate %d)  made, written, proven in play %6.1f ms\n",
                        step, static_cast<unsigned long long>(seed), proving.back(), made.candidates, whole.back());
        }
        summary("builder's proof", proving);
        summary("whole", whole);
    }
    std::filesystem::remove_all(folder);
    return 0;
}
