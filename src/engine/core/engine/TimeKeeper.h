#pragma once
// The engine's clock. It reads the high-resolution counter, corrects its rate
// once against the multimedia clock when the two disagree by more than 2 %,
// never runs backwards, and keeps the total of the spans the program spent
// paused or frozen, which is taken out of the game time. Owned by the engine
// object (Qel::pTimeKeeper); an engine object only so that it hears the
// display-mode notices. Main thread only. The clocks come from TimeSource.
#include "engine/core/objects/QelBase.h"

#include <cstdint>

class TimeKeeper : public QelBase {
public:
    // Requests the timer resolution and reads the counter's origin; logs its set-up.
    TimeKeeper();
    // Releases the timer resolution.
    ~TimeKeeper() override;
    const ClassInfo* getClassInfo() const override;

    // Seconds since construction; the first call after ten seconds
    // calibrates the counter's rate once.
    double getPhysicalTime();
    // The game time: physical time less every paused span. While a span is
    // open it stands at the span's start, so it never goes back when the span
    // ends.
    double getGameTime();
    // Opens and closes the paused spans as the display mode steps.
    void onQELmodeChange(int fromMode, int toMode) override;

    std::int64_t counterOrigin = 0;
    std::int64_t counterFrequency = 0;
    double secondsPerCount = 0;
    bool bHasCounter = false;
    int timerGranularity = 0;
    double discardStart = 0;
    double discardedTime = 0;
    double lastTime = 0;
    std::uint32_t tickOrigin = 0;
    bool bCalibrated = false;
    // A paused span is open (discardStart is its start).
    bool bDiscarding = false;
    // The last game time returned; rounding where a span ends never takes
    // the game time below it.
    double lastGameTime = 0;

private:
    void calibrate(std::int64_t counterNow, double t);
};
