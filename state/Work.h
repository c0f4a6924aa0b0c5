// Jobs done on threads of their own, in the order they were handed: the board's replays and the
// game's requests to the board each keep a queue of them.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace brelt {

class WorkQueue {
public:
    // `workers` threads, started at once; at most `waitingMost` jobs wait beyond those being done.
    WorkQueue(int workers, std::size_t waitingMost);
    // Every job handed is done before the workers end.
    ~WorkQueue();
    WorkQueue(const WorkQueue&) = delete;
    WorkQueue& operator=(const WorkQueue&) = delete;
    // False when as many jobs wait as may: the job is not taken.
    bool hand(std::function<void()> job);

private:
    void work();
    std::mutex lock;
    std::condition_variable signal;
    std::deque<std::function<void()>> jobs;
    std::size_t waitingMost;
    bool stopping = false;
    std::vector<std::thread> workers;
};

} // namespace brelt
