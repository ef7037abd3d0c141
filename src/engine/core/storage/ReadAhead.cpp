/*
 * Workers and takers meet over one list of jobs, guarded by one mutex and one condition variable.
 * add() appends a job; work() claims the next one inside the window, reads and prepares it with
 * the lock released, and publishes it as Done. take() waits for that state, moves the product out
 * and marks the job Gone. Jobs are never erased, so indexes and references into the list stay
 * valid.
 */
#include "engine/core/storage/ReadAhead.h"

#include "engine/core/storage/DiskFile.h"
#include "engine/core/storage/WadReader.h"

#include <algorithm>
#include <new>

// Counts below 1 become 1: without a worker, take() would wait forever for a queued job.
ReadAhead::ReadAhead(int threadCount, int windowSize)
    : threads(std::max(threadCount, 1)), window(std::max(windowSize, 1)) {}

ReadAhead::~ReadAhead() {
    {
        // Set under the mutex, so that a worker between testing its condition and falling asleep
        // cannot miss the stop.
        std::lock_guard<std::mutex> lock(mutex);
        bStop = true;
    }
    changed.notify_all();
    for (std::thread& t : workers)
        t.join();
}

void ReadAhead::add(const WadEntry& entry, Prepare prepare) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        jobs.push_back(Job{entry, std::move(prepare), State::Queued, nullptr});
    }
    if (workers.empty())
        for (int i = 0; i < threads; ++i)
            workers.emplace_back([this] { work(); });
    changed.notify_one();
}

std::unique_ptr<ReadAhead::Prepared> ReadAhead::take(const std::string& name) {
    std::unique_lock<std::mutex> lock(mutex);
    auto found = std::find_if(jobs.begin(), jobs.end(),
                              [&name](const Job& j) { return j.state != State::Gone && j.entry.name == name; });
    if (found == jobs.end())
        return nullptr;
    Job& job = *found;
    // Never moves back when files are taken out of order. The job found lies below reached, so the
    // window cannot keep it from being started.
    reached = std::max(reached, static_cast<std::size_t>(found - jobs.begin()) + 1);
    changed.notify_all();
    changed.wait(lock, [&job] { return job.state == State::Done; });
    std::unique_ptr<Prepared> product = std::move(job.product);
    job.state = State::Gone;
    if (product)
        ++handedOut;
    return product;
}

int ReadAhead::taken() const {
    std::lock_guard<std::mutex> lock(mutex);
    return handedOut;
}

void ReadAhead::work() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        // With a window of 2, jobs 0 and 1 start at once; job 2 waits until take() finds job 0 and
        // raises reached to 1.
        changed.wait(lock, [this] { return bStop || (next < jobs.size() && next < reached + window); });
        if (bStop)
            return;
        Job& job = jobs[next++];
        if (job.state != State::Queued)
            continue;
        job.state = State::Working;
        // A deque keeps its elements where they are as it grows at the end.
        const WadEntry entry = job.entry;
        const Prepare prepare = job.prepare;
        lock.unlock();
        std::unique_ptr<Prepared> product;
        std::vector<std::uint8_t> bytes;
        std::string problem;
        DiskFile archive(entry.wadName, DiskFile::READ);
        // Out of memory on a worker is one more file that is not ready.
        try {
            if (archive.bOk && WadReader::readEntry(archive, entry, bytes, problem))
                product = prepare(entry.name, bytes);
        } catch (const std::bad_alloc&) {
            product.reset();
        }
        lock.lock();
        job.product = std::move(product);
        job.state = State::Done;
        changed.notify_all();
    }
}
