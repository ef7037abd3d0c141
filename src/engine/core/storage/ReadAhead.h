#pragma once
// Reads archive entries ahead of their use on worker threads and runs a
// preparation (a decoder) on their bytes, so that the main thread, when it
// reaches a file, finds the work done and only has to make its engine object.
//
// Files are queued in the order they will be used; at most `window` files are
// prepared and not yet taken, so running ahead holds a bounded amount of
// memory. A worker opens the archive with a stream of its own (it shares no
// file position and no directory with the file manager) and never logs or
// ends the program: a file it cannot read or prepare is simply not ready, and
// its taker reads it the usual way, which reports the fault at the file's own
// step with its usual message.
//
// add() and the destructor are for the thread that owns the queue; take() may
// be called from any thread. Workers start with the first add().
#include "engine/core/storage/WadEntry.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ReadAhead {
public:
    // What a preparation makes of a file's bytes; its taker knows the type.
    struct Prepared {
        virtual ~Prepared() = default;
    };
    // Runs on a worker: the product of a file's bytes, or null when the bytes
    // do not serve (damaged data). May run on several workers at once.
    using Prepare = std::function<std::unique_ptr<Prepared>(const std::string& name, std::vector<std::uint8_t>& bytes)>;

    ReadAhead(int threads, int window);
    // Stops the workers after the files they are on; nothing else is read.
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Queues the entry (copied), to be read from its archive and prepared.
    void add(const WadEntry& entry, Prepare prepare);
    // The product of the first queued, not yet taken file of this name,
    // waiting until a worker has prepared it (moving the window up to it).
    // Null when no such file is queued or when it could not be read or
    // prepared.
    std::unique_ptr<Prepared> take(const std::string& name);

    // How many products take() has handed out (for measurements and tests).
    int taken() const;

private:
    enum class State : std::uint8_t { Queued, Working, Done, Gone };
    struct Job {
        WadEntry entry;
        Prepare prepare;
        State state = State::Queued;
        std::unique_ptr<Prepared> product;
    };

    void work();

    const int threads;
    const int window;
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::deque<Job> jobs;     // in queue order; never shrinks while workers run
    std::size_t next = 0;     // the first job no worker has started
    std::size_t reached = 0;  // one past the last job take() found; workers stay within window of it
    int handedOut = 0;
    bool bStop = false;
    std::vector<std::thread> workers;
};
