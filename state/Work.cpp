// The queue of jobs and its workers: each takes the next job handed until the queue ends and none
// is left.
#include "state/Work.h"

namespace brelt {

WorkQueue::WorkQueue(int count, std::size_t most) : waitingMost(most) {
    for (int i = 0; i < count; ++i) workers.emplace_back([this] { work(); });
}

WorkQueue::~WorkQueue() {
    {
        std::lock_guard<std::mutex> hold(lock);
        stopping = true;
    }
    signal.notify_all();
    for (std::thread& worker : workers) worker.join();
}

bool WorkQueue::hand(std::function<void()> job) {
    {
        std::lock_guard<std::mutex> hold(lock);
        if (jobs.size() >= waitingMost) return false;
        jobs.push_back(std::move(job));
    }
    signal.notify_one();
    return true;
}

void WorkQueue::work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> hold(lock);
            signal.wait(hold, [this] { return stopping || !jobs.empty(); });
            if (jobs.empty()) return;
            job = std::move(jobs.front());
            jobs.pop_front();
        }
        job();
    }
}

} // namespace brelt
