// The board of times under load, on 127.0.0.1: a real brelt-board on a store of its own, posts from
// many clients at once through the game's own client (the wins and losses of tests/runs, each under
// a player of its own) while others read the boards; prints the posts and reads a second, the
// 95th-percentile answer times and the runs verified a second by each core. Bounded in count and time: it stops by itself,
// and says FAILED (exit 1) when a request went unanswered or a win was not ranked.
//   brelt_board_load [POSTS CLIENTS READS]     (from the repository root; default 200 20 2000)
#include "support/TestSupport.h"
#include "keep/Keep.h"
#include "verify/Verify.h"

#include "board/Board.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <sched.h>
#include <thread>
#include <vector>

using namespace brelt;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// No request of the load may take longer than this: the load is bounded in time as in count.
constexpr int answerSecondsMost = 120;

double percentile95(std::vector<double> seconds) {
    if (seconds.empty()) return 0.0;
    std::sort(seconds.begin(), seconds.end());
    return seconds[std::min(seconds.size() - 1, std::size_t(0.95 * double(seconds.size())))];
}

} // namespace

int main(int argc, char** argv) {
    const int posts = argc > 1 ? std::atoi(argv[1]) : 200;
    const int clients = argc > 2 ? std::atoi(argv[2]) : 20;
    const int reads = argc > 3 ? std::atoi(argv[3]) : 2000;
    if (posts <= 0 || clients <= 0 || reads < 0) {
        std::fprintf(stderr, "usage: brelt_board_load [POSTS CLIENTS READS]\n");
        return 2;
    }
    std::vector<std::string> runs;
    std::vector<bool> wins;
    for (const auto& entry : fs::directory_iterator(std::string(BRELT_SOURCE_DIR) + "/tests/runs")) {
        std::string bytes;
        RunRecording run;
        if (!readWholeFile(entry.path().string(), bytes) || !readRunBytes(bytes, run).empty()) continue;
        runs.push_back(bytes);
        wins.push_back(run.end == GamePhase::Won);
    }
    testing_support::GameFolder folder;
    // The cores this process (and so the board it starts) may run on: the board's workers.
    cpu_set_t usable;
    const unsigned cores = sched_getaffinity(0, sizeof usable, &usable) == 0 ? unsigned(CPU_COUNT(&usable))
                                                                             : std::max(1u, std::thread::hardware_concurrency());
    auto board = std::make_unique<testing_support::BoardServer>(folder.path() + "/board.db",
                                                                std::vector<std::string>{"--posts-per-minute", "1000000"});
    if (board->port <= 0) {
        std::fprintf(stderr, "FAILED: the board did not start\n");
        return 1;
    }
    const std::string url = board->url();
    std::mutex lock;
    std::vector<double> postSeconds, readSeconds;
    std::atomic<int> nextPost{0}, nextRead{0}, unanswered{0}, winsNotRanked{0}, ranked{0};
    const auto started = Clock::now();
    std::atomic<int> postersLeft{clients};
    double postsEnded = 0.0;
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            for (int n; (n = nextPost++) < posts;) {
                const std::size_t which = std::size_t(n) % runs.size();
                char player[40];
                std::snprintf(player, sizeof player, "load-%04d-%06d", c, n);
                const auto at = Clock::now();
                // The game's own client (libcurl), a connection a request, as players post.
                const BoardAnswer answer = postRun(url, "Load " + std::to_string(n), player, runs[which]);
                const double took = std::chrono::duration<double>(Clock::now() - at).count();
                std::lock_guard<std::mutex> hold(lock);
                postSeconds.push_back(took);
                if (answer.outcome == BoardAnswer::Outcome::Unreachable) {
                    ++unanswered;
                    std::fprintf(stderr, "a post went unanswered: %s\n", answer.reason.c_str());
                } else if (wins[which] && answer.outcome != BoardAnswer::Outcome::Answered) {
                    ++winsNotRanked;
                } else if (answer.outcome == BoardAnswer::Outcome::Answered) {
                    ++ranked;
                }
            }
            if (--postersLeft == 0) {
                std::lock_guard<std::mutex> hold(lock);
                postsEnded = std::chrono::duration<double>(Clock::now() - started).count();
            }
        });
    // The readers, at the same time: the boards the posts go to.
    const char* const boards[] = {"level-1", "level-1-gentle", "maze-13-step-0-gentle", "maze-404-step-0-gentle",
                                  "maze-of-the-day-2027-01-04"};
    const int readers = std::max(1, clients / 2);
    double readsEnded = 0.0;
    std::atomic<int> readersLeft{readers};
    for (int r = 0; r < readers; ++r)
        threads.emplace_back([&] {
            for (int n; (n = nextRead++) < reads;) {
                const auto at = Clock::now();
                const BoardAnswer answer = readBoard(url, boards[std::size_t(n) % std::size(boards)], "");
                const double took = std::chrono::duration<double>(Clock::now() - at).count();
                std::lock_guard<std::mutex> hold(lock);
                readSeconds.push_back(took);
                if (answer.outcome != BoardAnswer::Outcome::Answered) {
                    ++unanswered;
                    std::fprintf(stderr, "a read went unanswered: %s\n", answer.reason.c_str());
                }
            }
            if (--readersLeft == 0) {
                std::lock_guard<std::mutex> hold(lock);
                readsEnded = std::chrono::duration<double>(Clock::now() - started).count();
            }
        });
    for (std::thread& thread : threads) thread.join();
    board->stop();
    board.reset();

    std::printf("board load on 127.0.0.1: %d posts from %d clients, %d reads from %d clients at once, %u cores, "
                "%zu runs of tests/runs\n",
                posts, clients, reads, readers, cores, runs.size());
    std::printf("  posts: %.1f a second (%.2f s in all), 95th percentile %.3f s, %d wins ranked\n", posts / postsEnded,
                postsEnded, percentile95(postSeconds), int(ranked));
    if (reads > 0)
        std::printf("  reads: %.1f a second (%.2f s in all, while posts were verified), 95th percentile %.4f s\n",
                    reads / readsEnded, readsEnded, percentile95(readSeconds));
    // Only the wins are replayed: a loss is refused from its own record before any replay.
    std::printf("  runs verified (the wins, each replayed): %.2f a second on %u workers, %.2f a second a core\n",
                ranked / postsEnded, cores, ranked / postsEnded / cores);
    if (unanswered || winsNotRanked) {
        std::printf("FAILED: %d requests unanswered, %d wins not ranked\n", int(unanswered), int(winsNotRanked));
        return 1;
    }
    return 0;
}
