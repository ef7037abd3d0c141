/*
 * Runs queued jobs on a fixed set of worker threads, with one more thread for jobs that find the
 * waiting line full. Both kinds run the same loop on their own queue, and a job asks isRefusing
 * which kind it is on.
 */
#include "server/http/ConnectionPool.h"

namespace {

thread_local bool tbRefusing = false;

} // namespace

ConnectionPool::ConnectionPool(int workers, int waitingMax) : maxWaiting(static_cast<std::size_t>(waitingMax)) {
    for (int i = 0; i < workers; ++i)
        threads.emplace_back([this] { work(false); });
    threads.emplace_back([this] { work(true); });
}

ConnectionPool::~ConnectionPool() { shutdown(); }

bool ConnectionPool::isRefusing() { return tbRefusing; }

void ConnectionPool::enqueue(std::function<void()> job) {
    bool bWaiting = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Only jobs not yet taken count; with a limit of 0 every job goes to the refusing thread.
        bWaiting = waiting.size() < maxWaiting;
        if (bWaiting)
            waiting.push_back(std::move(job));
        else
            refused.push_back(std::move(job));
    }
    if (bWaiting)
        wakeWorker.notify_one();
    else
        wakeRefuser.notify_one();
}

void ConnectionPool::shutdown() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        // A repeated call, as from the destructor after an explicit shutdown, finds nothing left
        // to join.
        if (bShutdown && threads.empty())
            return;
        bShutdown = true;
    }
    wakeWorker.notify_all();
    wakeRefuser.notify_all();
    for (std::thread& thread : threads)
        if (thread.joinable())
            thread.join();
    threads.clear();
}

void ConnectionPool::work(bool bRefusing) {
    tbRefusing = bRefusing;
    std::deque<std::function<void()>>& line = bRefusing ? refused : waiting;
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(mutex);
            (bRefusing ? wakeRefuser : wakeWorker).wait(lock, [&] { return !line.empty() || bShutdown; });
            // Empty here means shutdown; jobs still queued are run first.
            if (line.empty())
                return;
            job = std::move(line.front());
            line.pop_front();
        }
        // Run without the lock, so that other threads can take and add jobs meanwhile.
        job();
    }
}
