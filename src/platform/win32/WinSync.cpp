/*
 * Events are heap objects holding a mutex, a condition variable and a flag, handed out as opaque
 * handles. Setting one wakes its waiters, and a successful wait on an auto-reset event clears the
 * flag under the same lock. timeSetEvent checks a timer request and queues it in one TimerThread,
 * whose worker sleeps until the earliest deadline, then sets an event or calls back with its own
 * lock released. The queue keeps only the raw event handle, so the event has to outlive the
 * timer's use of it.
 */
#include "platform/win32/WinSync.h"

#include "platform/win32/WinHandle.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include <ctime>
#include <cerrno>

namespace {

struct WinEvent final : WinHandle {
    std::mutex mutex;
    std::condition_variable cv;
    bool bSignalled = false;
    bool bManualReset = false;
};

// The void pointer was made from a WinHandle pointer, so it must go back through that type first;
// the dynamic_cast then gives null for another kind of handle, such as a process snapshot.
WinEvent* asEvent(HANDLE h) {
    if (!h || h == INVALID_HANDLE_VALUE)
        return nullptr;
    return dynamic_cast<WinEvent*>(static_cast<WinHandle*>(h));
}

constexpr UINT kPeriodMin = 1;
constexpr UINT kPeriodMax = 1000000;

// One thread serves every timer event in deadline order. It starts with the
// first timer and stops when the program ends.
class TimerThread {
public:
    using Clock = std::chrono::steady_clock;

    struct Entry {
        Clock::time_point due;
        UINT delay;
        UINT flags;
        // An event handle or an LPTIMECALLBACK, told apart by TIME_CALLBACK_EVENT_SET in flags.
        const void* callback;
        DWORD_PTR user;
    };

    static TimerThread& instance() {
        static TimerThread t;
        return t;
    }

    MMRESULT add(UINT delay, UINT flags, const void* callback, DWORD_PTR user) {
        std::lock_guard<std::mutex> lock(mutex);
        if (!worker.joinable())
            worker = std::thread([this] { run(); });
        // Ids skip 0 when the counter wraps, because timeSetEvent returns 0 for failure.
        UINT id = nextId++;
        if (nextId == 0)
            nextId = 1;
        entries[id] = Entry{Clock::now() + std::chrono::milliseconds(delay), delay, flags, callback, user};
        // The worker may be waiting for a later deadline than the new one and has to choose again.
        cv.notify_all();
        return id;
    }

    bool kill(UINT id) {
        std::lock_guard<std::mutex> lock(mutex);
        const bool bKilled = entries.erase(id) > 0;
        if (bKilled)
            cv.notify_all();
        return bKilled;
    }

    // The flag is set under the lock so that the worker cannot miss it between its test and its
    // wait. The join comes after the lock is released, since the worker needs the mutex to leave
    // that wait.
    ~TimerThread() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            bStop = true;
            cv.notify_all();
        }
        if (worker.joinable())
            worker.join();
    }

private:
    void run() {
        std::unique_lock<std::mutex> lock(mutex);
        while (!bStop) {
            if (entries.empty()) {
                cv.wait(lock);
                continue;
            }
            auto firstDue = entries.begin();
            for (auto it = entries.begin(); it != entries.end(); ++it)
                if (it->second.due < firstDue->second.due)
                    firstDue = it;
            // Wait on a copy: a kill while waiting frees the entry, and the
            // wait reads its deadline again when it wakes.
            const Clock::time_point due = firstDue->second.due;
            if (Clock::now() < due) {
                cv.wait_until(lock, due);
                continue;
            }
            UINT id = firstDue->first;
            // Copied because the map entry may be gone once the lock is released.
            Entry e = firstDue->second;
            // The next deadline counts from the last one, not from now, so lateness does not add
            // up: due at 100 with a delay of 16 and served at 103, the timer is next due at 116.
            if (e.flags & TIME_PERIODIC)
                firstDue->second.due += std::chrono::milliseconds(e.delay);
            else
                entries.erase(firstDue);
            // The callback may set up or kill timers itself.
            lock.unlock();
            if (e.flags & TIME_CALLBACK_EVENT_SET)
                SetEvent(const_cast<void*>(e.callback));
            else if (e.callback)
                reinterpret_cast<LPTIMECALLBACK>(const_cast<void*>(e.callback))(id, 0, e.user, 0, 0);
            lock.lock();
        }
    }

    std::mutex mutex;
    std::condition_variable cv;
    std::map<UINT, Entry> entries;
    std::thread worker;
    UINT nextId = 1;
    bool bStop = false;
};

} // namespace

HANDLE CreateEventA(void*, BOOL manualReset, BOOL initialState, const char* name) {
    if (name)
        return nullptr;
    auto* e = new WinEvent;
    e->bManualReset = manualReset != FALSE;
    e->bSignalled = initialState != FALSE;
    return static_cast<WinHandle*>(e);
}

BOOL SetEvent(HANDLE hEvent) {
    WinEvent* e = asEvent(hEvent);
    if (!e)
        return FALSE;
    std::lock_guard<std::mutex> lock(e->mutex);
    e->bSignalled = true;
    // Every waiter wakes and tests the flag again under the lock; with an auto-reset event the
    // first one clears it and the others wait on.
    e->cv.notify_all();
    return TRUE;
}

BOOL ResetEvent(HANDLE hEvent) {
    WinEvent* e = asEvent(hEvent);
    if (!e)
        return FALSE;
    std::lock_guard<std::mutex> lock(e->mutex);
    e->bSignalled = false;
    return TRUE;
}

BOOL CloseHandle(HANDLE handle) {
    if (!handle || handle == INVALID_HANDLE_VALUE)
        return FALSE;
    delete static_cast<WinHandle*>(handle);
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    WinEvent* e = asEvent(handle);
    if (!e)
        return WAIT_FAILED;
    std::unique_lock<std::mutex> lock(e->mutex);
    bool bSet;
    // Taken as a number, INFINITE would be a time-out of about 49.7 days.
    if (milliseconds == INFINITE) {
        e->cv.wait(lock, [e] { return e->bSignalled; });
        bSet = true;
    } else {
        bSet = e->cv.wait_for(lock, std::chrono::milliseconds(milliseconds), [e] { return e->bSignalled; });
    }
    if (!bSet)
        return WAIT_TIMEOUT;
    if (!e->bManualReset)
        e->bSignalled = false;
    return WAIT_OBJECT_0;
}

MMRESULT timeSetEvent(UINT delay, UINT resolution, const void* callback, DWORD_PTR user, UINT flags) {
    (void)resolution;
    // A periodic timer with delay 0 would never move its deadline forward, and the worker would
    // fire it without pause.
    if (delay == 0 || delay > kPeriodMax || !callback)
        return 0;
    if ((flags & TIME_CALLBACK_EVENT_SET) && !asEvent(const_cast<void*>(callback)))
        return 0;
    return TimerThread::instance().add(delay, flags, callback, user);
}

MMRESULT timeKillEvent(UINT timerId) {
    return TimerThread::instance().kill(timerId) ? TIMERR_NOERROR : MMSYSERR_INVALPARAM;
}

MMRESULT timeGetDevCaps(TIMECAPS* caps, UINT size) {
    if (!caps || size < sizeof(TIMECAPS))
        return TIMERR_NOCANDO;
    caps->wPeriodMin = kPeriodMin;
    caps->wPeriodMax = kPeriodMax;
    return TIMERR_NOERROR;
}

MMRESULT timeBeginPeriod(UINT period) {
    return period >= kPeriodMin && period <= kPeriodMax ? TIMERR_NOERROR : TIMERR_NOCANDO;
}

MMRESULT timeEndPeriod(UINT period) {
    return period >= kPeriodMin && period <= kPeriodMax ? TIMERR_NOERROR : TIMERR_NOCANDO;
}

void Sleep(DWORD milliseconds) {
    // 1500 ms becomes 1 s and 500,000,000 ns. When a signal interrupts the sleep, nanosleep writes
    // the time left into ts, so the loop sleeps only the remainder.
    timespec ts{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}
