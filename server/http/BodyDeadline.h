#pragma once
// A whole request body within the read time-out. The HTTP library's read
// time-out bounds each wait for the next bytes, so a client that sends one
// byte a second would hold its connection (and its worker) for as long as
// its body lasts. A request thread marks the time it begins to read a body
// and when it has it; a watcher thread finds each body still unread at its
// deadline, and shuts the reading side of that connection's socket (found
// by the client's address and port among the process's sockets), so that
// the library's read ends at once and the request is refused 408.
//
// begin and end run on the request's thread; the rest is the watcher's.
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

class BodyDeadline {
public:
    explicit BodyDeadline(std::chrono::milliseconds limit);
    ~BodyDeadline();
    BodyDeadline(const BodyDeadline&) = delete;
    BodyDeadline& operator=(const BodyDeadline&) = delete;

    // This thread begins to read the body of a request from address:port.
    void begin(const std::string& address, int port);
    // This thread has the body or gave up on it; true when its deadline
    // passed and the watcher cut it off.
    bool end();

private:
    struct Reading {
        std::string address;
        int port = 0;
        std::chrono::steady_clock::time_point deadline;
        bool bCut = false;
    };
    void watch();
    // Shuts the reading side of the socket connected to address:port.
    static bool cut(const std::string& address, int port);

    const std::chrono::milliseconds limit;
    std::mutex mutex;
    std::condition_variable wake;
    std::map<std::thread::id, Reading> readings;
    bool bStopping = false;
    std::thread watcher;
};
