// The board's requests answered: a post admitted, its run replayed by the verifier on a worker and
// ranked in the store; the posts a minute of each address counted; reads answered from the store.
#include "server/Server.h"
#include "state/Work.h"
#include "verify/Verify.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <sched.h>
#include <thread>

namespace brelt::server {

namespace {

// Addresses the limit of posts a minute remembers before it forgets those quiet for a minute.
constexpr std::size_t addressesRemembered = 4096;

// What a replay on a worker found: empty `refused` for a win as recorded.
struct Checked {
    std::string refused;
    double seconds = 0.0;
};

} // namespace

struct BoardService::State {
    BoardSettings settings;
    std::unique_ptr<BoardStore> store;

    std::mutex posting; // the posts of the last minute by address
    std::map<std::string, std::deque<double>> postTimes;

    // A maze is made once, by one worker under that maze's own lock (others are made meanwhile),
    // and its file kept for the others.
    struct MadeMaze {
        std::mutex making;
        std::string file;
    };
    std::mutex mazesLock;
    std::map<std::pair<std::uint64_t, int>, std::shared_ptr<MadeMaze>> mazesMade;

    std::unique_ptr<WorkQueue> workers; // the replays, one a core
    std::atomic<std::uint64_t> verified{0};
    std::atomic<std::uint64_t> verifyingMicroseconds{0};

    bool tooManyPosts(const std::string& address, double now) {
        std::lock_guard<std::mutex> lock(posting);
        std::deque<double>& times = postTimes[address];
        while (!times.empty() && times.front() <= now - 60.0) times.pop_front();
        if (int(times.size()) >= settings.postsPerMinute) return true;
        times.push_back(now);
        for (auto at = postTimes.begin(); postTimes.size() > addressesRemembered && at != postTimes.end();)
            at = at->second.empty() || at->second.back() <= now - 60.0 ? postTimes.erase(at) : std::next(at);
        return false;
    }

    Checked replay(const RunRecording& run) {
        const auto started = std::chrono::steady_clock::now();
        Checked checked;
        std::string levelFile;
        if (run.place.kind == RunPlace::Kind::Maze) {
            std::shared_ptr<MadeMaze> maze;
            {
                std::lock_guard<std::mutex> lock(mazesLock);
                std::shared_ptr<MadeMaze>& entry = mazesMade[{run.place.seed, run.place.step}];
                if (!entry) entry = std::make_shared<MadeMaze>();
                maze = entry;
            }
            std::lock_guard<std::mutex> lock(maze->making);
            if (maze->file.empty()) checked.refused = makeRunLevel(run, settings.mazes, maze->file);
            if (!checked.refused.empty()) maze->file.clear();
            levelFile = maze->file;
        } else {
            checked.refused = makeRunLevel(run, settings.mazes, levelFile);
        }
        if (checked.refused.empty()) checked.refused = checkRunLevel(run, levelFile);
        if (checked.refused.empty()) {
            const Replayed replayed = replayRun(run, levelFile);
            checked.seconds = replayed.seconds;
            if (!replayed.finished || !replayed.asRecorded)
                checked.refused = "it did not play as recorded: replayed, it " +
                                  (replayed.finished ? endText(replayed.end, replayed.cause, replayed.seconds)
                                                     : "ended unfinished after " + secondsText(replayed.seconds)) +
                                  "; recorded, " + endText(run.end, run.cause, run.seconds);
            else if (replayed.practice)
                checked.refused = "it is practice (" + practiceText(replayed.practice) + "): only a game as played counts";
        }
        verifyingMicroseconds += std::uint64_t(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count());
        ++verified;
        return checked;
    }
};

BoardService::BoardService(const BoardSettings& settings, std::string& failed) : state(new State) {
    state->settings = settings;
    state->store = std::make_unique<BoardStore>(settings.database, failed);
    if (!failed.empty()) return;
    // One worker for each core the server may run on.
    cpu_set_t cores;
    const int usable = sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 0;
    const int workers = settings.workers > 0 ? settings.workers
                        : usable > 0         ? usable
                                             : int(std::max(1u, std::thread::hardware_concurrency()));
    state->workers = std::make_unique<WorkQueue>(workers, std::size_t(waitingRunsMost));
}

BoardService::~BoardService() = default;

std::uint64_t BoardService::runsVerified() const {
    return state->verified;
}

double BoardService::verifyingSeconds() const {
    return double(state->verifyingMicroseconds) / 1e6;
}

Reply BoardService::post(const std::string& body, const std::string& name, const std::string& player,
                         const std::string& address, double nowSeconds) {
    // What is plainly no win of the game's is refused before it counts against the address.
    Admission post = admitPost(body, name, player);
    if (!post.admitted && post.refusal.status != 422) return post.refusal;
    if (state->tooManyPosts(address, nowSeconds))
        return refusal(429, "more than " + std::to_string(state->settings.postsPerMinute) +
                                " posts from this address in a minute: try again later");
    if (!post.admitted) return post.refusal;

    auto checking = std::make_shared<std::promise<Checked>>();
    std::future<Checked> checked = checking->get_future();
    const bool handed = state->workers && state->workers->hand([this, checking, run = std::move(post.run)] {
        try {
            checking->set_value(state->replay(run));
        } catch (...) {
            checking->set_exception(std::current_exception());
        }
    });
    if (!handed) return refusal(503, "too many runs are waiting to be verified: try again later");
    Checked verdict;
    try {
        verdict = checked.get();
    } catch (const std::exception& error) {
        return refusal(500, std::string("the run could not be replayed: ") + error.what());
    }
    if (!verdict.refused.empty()) return refusal(422, verdict.refused);
    return state->store->keep(post.key, player, name, verdict.seconds, body);
}

Reply BoardService::board(const std::string& key, const std::string& player) {
    return state->store->board(key, player);
}

Reply BoardService::run(const std::string& id) {
    return state->store->run(id);
}

} // namespace brelt::server
