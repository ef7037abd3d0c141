#pragma once
// A clock the tests drive: one true time from which the multimedia clock
// (whole milliseconds) and the performance counter (at its own rate) are
// derived. Sleeps and timer waits advance the true time instead of blocking.
#include "engine/core/engine/TimeSource.h"

#include <cmath>
#include <cstdint>

struct FakeClock {
    static inline double now = 0;             // true seconds
    static inline double counterRate = 1.0;   // counter seconds per true second
    static inline double counterSeconds = 0;  // what the counter has counted
    static inline bool bTicksStalled = false; // the multimedia clock does not move
    static inline double ticksSeconds = 0;    // what the multimedia clock has counted
    static inline std::int64_t counterOffset = 0;
    static inline std::int64_t frequency = 1000000;
    static inline DWORD tickBase = 5000;
    static inline double sleepExtra = 0;      // seconds every sleep oversleeps
    static inline bool bTimerFails = false;
    static inline DWORD waitResult = WAIT_OBJECT_0;
    static inline UINT pendingDelay = 0;      // delay of the armed one-shot timer, 0: none
    static inline UINT lastDelay = 0;
    static inline int timersStarted = 0;
    static inline int timersKilled = 0;
    static inline double slept = 0;           // total seconds slept

    static void reset() {
        now = 0;
        counterRate = 1.0;
        counterSeconds = 0;
        bTicksStalled = false;
        ticksSeconds = 0;
        counterOffset = 0;
        frequency = 1000000;
        tickBase = 5000;
        sleepExtra = 0;
        bTimerFails = false;
        waitResult = WAIT_OBJECT_0;
        pendingDelay = lastDelay = 0;
        timersStarted = timersKilled = 0;
        slept = 0;
    }
    static void advance(double seconds) {
        now += seconds;
        counterSeconds += seconds * counterRate;
        if (!bTicksStalled)
            ticksSeconds += seconds;
    }

    static BOOL qpf(std::int64_t* f) {
        *f = frequency;
        return frequency != 0;
    }
    static BOOL qpc(std::int64_t* c) {
        *c = counterOffset + static_cast<std::int64_t>(std::llround(counterSeconds * static_cast<double>(frequency)));
        return TRUE;
    }
    static DWORD ticks() { return tickBase + static_cast<DWORD>(ticksSeconds * 1000.0); }
    static MMRESULT devCaps(TIMECAPS* caps, UINT) {
        caps->wPeriodMin = 1;
        caps->wPeriodMax = 1000000;
        return TIMERR_NOERROR;
    }
    static MMRESULT period(UINT) { return TIMERR_NOERROR; }
    static MMRESULT setEvent(UINT delay, UINT, const void*, DWORD_PTR, UINT) {
        if (bTimerFails)
            return 0;
        pendingDelay = lastDelay = delay;
        ++timersStarted;
        return 77;
    }
    static MMRESULT killEvent(UINT) {
        ++timersKilled;
        pendingDelay = 0;
        return TIMERR_NOERROR;
    }
    static DWORD wait(HANDLE, DWORD timeout) {
        if (waitResult == WAIT_TIMEOUT) {
            advance(timeout / 1000.0);
        } else if (pendingDelay) {
            advance(pendingDelay / 1000.0);
            pendingDelay = 0;
        }
        return waitResult;
    }
    static void sleep(DWORD ms) {
        lastDelay = ms;
        slept += ms / 1000.0 + sleepExtra;
        advance(ms / 1000.0 + sleepExtra);
    }

    static const TimeSource& source() {
        static const TimeSource s = {qpf, qpc, ticks, devCaps, period, period, setEvent, killEvent, wait, sleep};
        return s;
    }
};

// Installs the fake clock for one test and restores the platform's after it.
struct FakeClockScope {
    FakeClockScope() {
        FakeClock::reset();
        TimeSource::set(&FakeClock::source());
    }
    ~FakeClockScope() { TimeSource::set(nullptr); }
};
