#pragma once
// The workers that serve the HTTP library's connections: a fixed number of
// threads, and a bounded line of accepted connections waiting for one.
// A connection that finds the line full goes to a single refusing thread
// instead, which reads its request and answers 503 at once (the library
// gives no other way to close a connection it has accepted); while that
// thread runs a connection, isRefusing() is true on it. shutdown() lets
// the workers finish every connection already taken, then joins them.
// enqueue runs on the library's accepting thread; the rest on any.
#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class ConnectionPool : public httplib::TaskQueue {
public:
    ConnectionPool(int workers, int waiting);
    ~ConnectionPool() override;

    void enqueue(std::function<void()> job) override;
    void shutdown() override;

    // True on the refusing thread while it runs a connection.
    static bool isRefusing();

private:
    void work(bool bRefusing);

    const std::size_t maxWaiting;
    std::mutex mutex;
    // One for the workers, one for the refusing thread, so that a
    // connection wakes one thread that can take it, not all of them.
    std::condition_variable wakeWorker;
    std::condition_variable wakeRefuser;
    std::deque<std::function<void()>> waiting;
    std::deque<std::function<void()>> refused;
    bool bShutdown = false;
    std::vector<std::thread> threads;
};
