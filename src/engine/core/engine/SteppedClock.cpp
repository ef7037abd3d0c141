/*
 * Replaces the platform's clocks and waits with functions over one nanosecond count. Reading the
 * time leaves the count alone; a wait or a sleep adds one step whatever duration was asked for, so
 * the counter and the millisecond clock stay in agreement.
 */
#include "engine/core/engine/SteppedClock.h"

#include "engine/core/engine/TimeSource.h"
#include "engine/core/objects/Utilities.h"
#include "engine/core/storage/ErrorManager.h"

#include <cmath>

namespace {

constexpr std::int64_t PER_SECOND = 1000000000;

BOOL frequency(std::int64_t* f) {
    *f = PER_SECOND;
    return TRUE;
}
BOOL counter(std::int64_t* c) {
    *c = SteppedClock::nanoseconds;
    return TRUE;
}
// Cut to whole milliseconds and wrapped at 32 bits, as the platform's own millisecond clock wraps.
DWORD milliseconds() { return static_cast<DWORD>(SteppedClock::nanoseconds / 1000000); }
MMRESULT devCaps(TIMECAPS* caps, UINT) {
    caps->wPeriodMin = 1;
    caps->wPeriodMax = 1000000;
    return TIMERR_NOERROR;
}
MMRESULT period(UINT) { return TIMERR_NOERROR; }
// No real timer: the wait that follows is the step.
MMRESULT setEvent(UINT, UINT, const void*, DWORD_PTR, UINT) { return 1; }
MMRESULT killEvent(UINT) { return TIMERR_NOERROR; }
// Reports the event as signalled at once, so the frame pacer takes its normal path and never sees
// a timeout.
DWORD wait(HANDLE, DWORD) {
    SteppedClock::advance(1);
    return WAIT_OBJECT_0;
}
void sleep(DWORD) { SteppedClock::advance(1); }

const TimeSource source = {frequency, counter, milliseconds, devCaps, period, period, setEvent, killEvent, wait, sleep};

} // namespace

void SteppedClock::install(double stepSeconds) {
    if (!std::isfinite(stepSeconds) || stepSeconds <= 0)
        QEL_ERROR(format("Clock step %g is not a positive time.", stepSeconds), "SteppedClock::install");
    nanoseconds = 0;
    // A step of 1/60 s becomes 16666667 ns; adding integers keeps long runs free of accumulating
    // rounding error.
    stepNanoseconds = std::llround(stepSeconds * static_cast<double>(PER_SECOND));
    TimeSource::set(&source);
}

void SteppedClock::uninstall() { TimeSource::set(nullptr); }

double SteppedClock::now() { return static_cast<double>(nanoseconds) / static_cast<double>(PER_SECOND); }

void SteppedClock::advance(int steps) { nanoseconds += stepNanoseconds * steps; }
