#pragma once
// The threads that run the handlers, which may wait on the store (its
// writes wait for the disk), so that the threads reading and writing the
// connections never do. A fixed number of threads and a bounded line of
// jobs waiting for one: a job that finds the line full is not taken, and
// its request is answered 503 at once. shutdown() lets every job taken
// finish, then joins the threads. Any thread.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class WorkerPool {
public:
    WorkerPool(int workers, int waiting);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // False, and the job dropped, when the line is full or the pool shut down.
    bool post(std::function<void()> job);
    // True when a job posted now would not be taken.
    bool full();
    void shutdown();

private:
    void work();

    const std::size_t workers;
    const std::size_t maxWaiting;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    std::size_t busy = 0;
    bool bShutdown = false;
    std::vector<std::thread> threads;
};
