/*
 * Derives two clocks from the platform's counter: physical time, which is counts since an origin
 * times a rate, and game time, which is physical time less the discarded spans. Mode notices open
 * and close those spans, and calibration may replace origin and rate once. Each clock remembers
 * its last value as a floor, so reading the time also changes state.
 */
#include "engine/core/engine/TimeKeeper.h"

#include "engine/core/engine/Qel.h"
#include "engine/core/engine/TimeSource.h"
#include "engine/core/objects/ClassInfo.h"
#include "engine/core/objects/Utilities.h"
#include "engine/core/storage/Logger.h"

#include <algorithm>
#include <cmath>

QEL_REGISTER_ROOT_CLASS(TimeKeeper, nullptr)

namespace {
void tkLog(const char* operation, const std::string& message) { logEvent(operation, message); }
} // namespace

TimeKeeper::TimeKeeper() {
    const TimeSource& clock = TimeSource::get();
    tkLog("TimeKeeper::TimeKeeper", "Starting...");

    TIMECAPS caps{0, 0};
    clock.timeGetDevCaps(&caps, sizeof caps);
    tkLog("TimeKeeper::TimeKeeper", format("Multimedia timer granularity: wPeriodMin=%d", static_cast<int>(caps.wPeriodMin)));
    tkLog("TimeKeeper::TimeKeeper", format("Multimedia timer granularity: wPeriodMax=%d", static_cast<int>(caps.wPeriodMax)));
    // Asks for the finest period the device offers, but not below 1 ms: a minimum of 1 and a
    // maximum of 1000000 give 1.
    timerGranularity = std::min(std::max(1, static_cast<int>(caps.wPeriodMin)), static_cast<int>(caps.wPeriodMax));
    clock.timeBeginPeriod(static_cast<UINT>(timerGranularity));
    tkLog("TimeKeeper::TimeKeeper", format("Using a timer granularity of %d ms.", timerGranularity));

    std::int64_t frequency = 0;
    if (!clock.queryPerformanceFrequency(&frequency))
        frequency = 0;
    if (frequency <= 0) {
        tkLog("TimeKeeper::TimeKeeper", "QueryPerformanceFrequency failed (no high-performance counter available).");
    } else {
        counterFrequency = frequency;
        tkLog("TimeKeeper::TimeKeeper", format("Created high performance counter, %lld Hz.", static_cast<long long>(frequency)));
        secondsPerCount = 1.0 / static_cast<double>(frequency);
        bHasCounter = true;
        // Origin, rate and bHasCounter must all be set before the getGameTime() calls below, which
        // already read the counter.
        clock.queryPerformanceCounter(&counterOrigin);
    }

    // The service pointer is not set while this runs: read this clock itself.
    clock.sleep(1);
    // This is the moment an exact 1 ms sleep would end; waking 1.6 ms after the reading logs 0.6
    // ms.
    double noted = getGameTime() + 0.001;
    clock.sleep(1);
    tkLog("TimeKeeper::TimeKeeper", format("Sleep() accuracy: %.3lf ms.", (getGameTime() - noted) * 1000.0));

    tickOrigin = clock.timeGetTime();
    tkLog("TimeKeeper::TimeKeeper", format("getTickCount() origin: %lu.", static_cast<unsigned long>(tickOrigin)));
    tkLog("TimeKeeper::TimeKeeper", "Started.");
}

// The platform requires each timeBeginPeriod to be matched by a timeEndPeriod with the same value,
// hence the stored granularity.
TimeKeeper::~TimeKeeper() { TimeSource::get().timeEndPeriod(static_cast<UINT>(timerGranularity)); }

double TimeKeeper::getPhysicalTime() {
    const TimeSource& clock = TimeSource::get();
    if (!bHasCounter)
        return static_cast<double>(clock.timeGetTime()) / 1000.0;
    std::int64_t now = 0;
    clock.queryPerformanceCounter(&now);
    double t = static_cast<double>(now - counterOrigin) * secondsPerCount;
    if (t < lastTime)
        t = lastTime;
    lastTime = t;
    // The wait of ten seconds gives both clocks a span long enough to compare. This call still
    // returns the t computed before calibration.
    if (t > 10.0 && !bCalibrated)
        calibrate(now, t);
    return t;
}

// Compares the time elapsed on both clocks and, if they differ too much, moves the counter to the
// multimedia clock's rate without making the current reading jump.
void TimeKeeper::calibrate(std::int64_t counterNow, double t) {
    const char* op = "TimeKeeper::getPhysicalTime";
    tkLog(op, "Calibrating timerPeriod...");
    // The 32-bit subtraction stays right when the millisecond clock wraps: from 0xFFFFFFF0 to 0x10
    // is 32 ms.
    double m = static_cast<double>(static_cast<std::uint32_t>(TimeSource::get().timeGetTime() - tickOrigin)) / 1000.0;
    tkLog(op, format("timeGetTime() delta: %.9lf", m));
    tkLog(op, format("QueryPerformanceCounter() delta: %.9lf", t));
    // Set before the early returns, so a refused calibration is not tried again on every later
    // call.
    bCalibrated = true;
    // A multimedia clock that has not moved gives no rate to take over; taking
    // it would stop the game clock (or make it infinite).
    if (!(m > 0)) {
        tkLog(op, "WARNING: timeGetTime() has not advanced; keeping the counter's rate.");
        return;
    }
    double drift = (t - m) / m;
    tkLog(op, format("QueryPerformanceCounter() drift: %.9lf%%", drift * 100.0));
    if (std::fabs(drift) > 0.02) {
        tkLog(op, "WARNING: Skew is too great. Calibrating...");
        double factor = m / t;
        // The origin shift offsets the new rate at this instant. With t = 10.5 and m = 10, drift
        // is 0.05 and the shift is worth 0.525 s; (10.5 + 0.525) * 10 / 10.5 is again 10.5, so
        // only the speed from here on changes.
        double shift = drift * t * static_cast<double>(counterFrequency);
        // Tested before any field changes, so a refusal leaves origin and rate as a matching pair.
        if (!std::isfinite(factor) || factor <= 0 || !std::isfinite(shift)) {
            tkLog(op, "WARNING: timeGetTime() has not advanced; keeping the counter's rate.");
            return;
        }
        std::int64_t counts = static_cast<std::int64_t>(shift);
        tkLog(op, format("HPCdrift: %lld", static_cast<long long>(counts)));
        tkLog(op, format("Period scaling factor: %.6lf", factor));
        counterOrigin -= counts;
        secondsPerCount *= factor;
        tkLog(op, format("QueryPerformanceCounter() delta (after adjustment): %.9lf",
                         static_cast<double>(counterNow - counterOrigin) * secondsPerCount));
    }
}

double TimeKeeper::getGameTime() {
    // If a span opens at 20 with 5 already discarded, game time stands at 15. When it closes at 30
    // the total becomes 15, and 30 - 15 continues from the same 15.
    double g = bDiscarding ? discardStart - discardedTime : getPhysicalTime() - discardedTime;
    if (g < lastGameTime)
        g = lastGameTime;
    lastGameTime = g;
    return g;
}

// Picks the mode step that bounds a span: between paused and frozen when the game ticks while
// paused, otherwise between running and paused. Only neighbouring modes are matched, so this
// relies on the mode changing one step at a time.
void TimeKeeper::onQELmodeChange(int fromMode, int toMode) {
    bool bTickWhilePaused = qel ? qel->bTickWhilePaused : true;
    bool bStart, bEnd;
    if (bTickWhilePaused) {
        bStart = fromMode == MODE_PAUSED && toMode == MODE_FROZEN;
        bEnd = fromMode == MODE_FROZEN && toMode == MODE_PAUSED;
    } else {
        bStart = fromMode == MODE_OK && toMode == MODE_PAUSED;
        bEnd = fromMode == MODE_PAUSED && toMode == MODE_OK;
    }
    // The bDiscarding tests make a repeated notice harmless: an open span keeps its start, and a
    // closed one is not added twice.
    if (bStart && !bDiscarding) {
        discardStart = getPhysicalTime();
        bDiscarding = true;
        tkLog("TimeKeeper::onQELmodeChange", format("Starting to discard time at %.3lf.", discardStart));
    } else if (bEnd && bDiscarding) {
        discardedTime += getPhysicalTime() - discardStart;
        bDiscarding = false;
        tkLog("TimeKeeper::onQELmodeChange", format("Discarded time is now %.3lf.", discardedTime));
    }
}
