#pragma once
// The frame pacer, held by value in the engine object. At the end of every
// ticking frame wait() blocks until one period has passed since the end of
// the previous wait and records when it really ended; the difference of the
// last two such moments is the time step every screen takes in the next
// frame. A frame that took longer than the period is not waited for, so
// lateness never accumulates into a catch-up. Main thread only; the one-shot
// timer behind the wait only sets the event.
#include "platform/win32/WinTypes.h"

struct QelTimer {
    QelTimer() = default;
    QelTimer(const QelTimer&) = delete;
    QelTimer& operator=(const QelTimer&) = delete;
    // Closes the event.
    ~QelTimer();

    // The longest single wait: a period above it still returns once a second.
    static constexpr double MAX_WAIT = 1.0;

    // Waits for the rest of the period (at most MAX_WAIT), then moves the
    // marks. A wait result other than signalled, abandoned or timed out is fatal.
    void wait();
    // Restarts the step measurement at this moment with a new period. A period
    // that is not finite and positive is refused (logged, nothing changes);
    // returns whether it was taken.
    bool setPeriod(double seconds);

    double overrun = 0;      // seconds the last wait ended after its target (negative: early)
    double lastTime = 0;     // game time at which the last wait ended
    double previousTime = 0; // game time at which the wait before it ended
    double period = 0;       // target seconds per frame
    HANDLE event = nullptr;  // auto-reset, set by the one-shot timer; owned
};
