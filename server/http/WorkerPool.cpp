/*
 * Runs posted jobs on a fixed set of threads, with one mutex guarding the queue, the busy count
 * and the shutdown flag that post, full and work share.
 */
#include "server/http/WorkerPool.h"

WorkerPool::WorkerPool(int count, int waiting)
    : workers(static_cast<std::size_t>(count < 1 ? 1 : count)),
      maxWaiting(static_cast<std::size_t>(waiting < 0 ? 0 : waiting)) {
    for (std::size_t i = 0; i < workers; ++i)
        threads.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() { shutdown(); }

bool WorkerPool::post(std::function<void()> job) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Running and queued jobs count together: with 64 workers and 1024 places, 1088 are held
        // and the next is refused.
        if (bShutdown || busy + jobs.size() >= workers + maxWaiting)
            return false;
        jobs.push_back(std::move(job));
    }
    wake.notify_one();
    return true;
}

bool WorkerPool::full() {
    std::lock_guard<std::mutex> lock(mutex);
    return bShutdown || busy + jobs.size() >= workers + maxWaiting;
}

void WorkerPool::shutdown() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (bShutdown && threads.empty())
            return;
        bShutdown = true;
    }
    wake.notify_all();
    for (std::thread& thread : threads)
        thread.join();
    threads.clear();
}

void WorkerPool::work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait(lock, [this] { return bShutdown || !jobs.empty(); });
            // An empty queue here means shutdown; jobs still queued are run first.
            if (jobs.empty())
                return;
            job = std::move(jobs.front());
            jobs.pop_front();
            ++busy;
        }
        // Runs without the lock, so other threads can post and take jobs meanwhile.
        job();
        std::lock_guard<std::mutex> lock(mutex);
        --busy;
    }
}
