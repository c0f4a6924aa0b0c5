// The mazes of a run: made and proven into the player's cache of mazes, at once or off the main
// thread while the window keeps drawing, and handed over to the session once made.
#include "app/App.h"
#include "gameplay/Gameplay.h"
#include "maze/Maze.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace brelt {

MadeMaze makeMazeFiles(const MazeOrder& order, MakingProgress* progress) {
    MadeMaze made;
    made.failed = writeProvenMaze(order.seed, order.number - 1, mazesFolder(), made.file, progress);
    return made;
}

void takeMaze(Session& session, const MazeOrder& order, const MadeMaze& made) {
    session.levelFile = made.file;
    session.run = RunRecord{true, order.seed, order.number,
                            std::to_string(order.number) + ", seed " + std::to_string(order.seed), session.run.won, ""};
    if (!order.day.empty()) {
        session.run.day = order.day;
        session.run.label = "day " + order.day; // the bar's row is narrow
    }
}

std::string makeMaze(Session& session, const MazeOrder& order) {
    const MadeMaze made = makeMazeFiles(order);
    if (made.failed.empty()) takeMaze(session, order, made);
    return made.failed;
}

MazeOrder mazeOfTheDay(const std::string& day) {
    return MazeOrder{daySeed(day), 1, day};
}

MazeOrder nextMazeOfRun(const Session& session) {
    if (!session.run.mazes) return MazeOrder{freshMazeSeed(), 1, ""};
    return MazeOrder{maze::nextMazeSeed(session.run.seed), session.run.number + 1, ""};
}

// The maze's own thread with what it shares: the order, how far it has got, what it made, and
// whether it is done. The thread writes `made` before `finished`; the window reads it after.
struct MazeMaking::Job {
    MazeOrder order;
    MakingProgress progress;
    MadeMaze made;
    std::atomic<bool> finished{false};
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    std::thread thread;
};

MazeMaking::MazeMaking() = default;

MazeMaking::~MazeMaking() {
    giveUp();
}

void MazeMaking::start(const MazeOrder& order) {
    giveUp();
    job = std::make_unique<Job>();
    job->order = order;
    Job* making = job.get();
    making->thread = std::thread([making] {
        making->made = makeMazeFiles(making->order, &making->progress);
        making->finished = true;
    });
}

bool MazeMaking::busy() const {
    return job != nullptr;
}

bool MazeMaking::made() const {
    return job && job->finished;
}

std::vector<std::string> MazeMaking::progressLines() const {
    if (!job) return {};
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - job->started).count();
    const int candidate = job->progress.candidate;
    std::string stage = job->progress.playingOut ? "playing it out as a person would" : "laying out its ways";
    if (candidate > 1) stage += ", try " + std::to_string(candidate);
    char line[96];
    std::snprintf(line, sizeof line, "%s (%.1f s)", stage.c_str(), seconds);
    return {"Making the maze ...", line};
}

float MazeMaking::progressShare() const {
    return job && job->progress.playingOut ? job->progress.eastward.load() : 0.0f;
}

std::string MazeMaking::handOver(Session& session) {
    if (!job) return "No maze was being made";
    job->thread.join();
    const std::string failed = job->made.failed;
    if (failed.empty()) takeMaze(session, job->order, job->made);
    job.reset();
    return failed;
}

void MazeMaking::giveUp() {
    if (!job) return;
    job->progress.givenUp = true;
    job->thread.join();
    job.reset();
}

} // namespace brelt
