/*
 * Drives the engine's time keeper over a fake clock that the tests advance by hand, so most
 * results can be compared to a microsecond. Physical time comes from the high-resolution counter
 * scaled by secondsPerCount; the multimedia clock is the fallback when there is no counter and the
 * yardstick for a single calibration. Game time leaves out the spans discarded between mode
 * notices. The fake clock's settings are shared, so a TimeKeeper built inside a test reads the
 * same time as the fixture's own, and each setting must be made before the reading that depends on
 * it.
 */
#include "EngineFixture.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using FrameClock = EngineFixture;

TEST_F(FrameClock, StartsBeforeTheEngineKnowsItAndMeasuresFromConstruction) {
    // The engine's pointer to the clock is set only when the constructor has
    // returned; the constructor's own sleep measurement must not need it.
    FakeClock::sleepExtra = 0.00025;
    ASSERT_EQ(engine->pTimeKeeper, keeper);
    // A constructor that reached the clock through the engine would now go through a null pointer.
    // The last line of the test puts the fixture's keeper back.
    engine->pTimeKeeper = nullptr;
    TimeKeeper second;
    EXPECT_TRUE(second.bHasCounter);
    EXPECT_EQ(second.counterFrequency, 1000000);
    EXPECT_EQ(second.timerGranularity, 1);
    double origin = FakeClock::now;
    FakeClock::advance(2.5);
    EXPECT_NEAR(second.getPhysicalTime(), FakeClock::now - origin + 0.0025, 1e-6)
        << "counted from the counter's origin, before the two 1 ms sleeps of 1.25 ms each";
    engine->pTimeKeeper = keeper;
}

TEST_F(FrameClock, WithoutACounterReadsTheMultimediaClock) {
    FakeClock::frequency = 0;
    TimeKeeper noCounter;
    EXPECT_FALSE(noCounter.bHasCounter);
    FakeClock::advance(1.0);
    // Without a counter the result is the plain tick count in seconds, so it is not measured from
    // this object's construction.
    EXPECT_DOUBLE_EQ(noCounter.getPhysicalTime(), FakeClock::ticks() / 1000.0);
}

TEST_F(FrameClock, NeverRunsBackwards) {
    FakeClock::advance(3.0);
    double t = keeper->getPhysicalTime();
    EXPECT_EQ(keeper->getPhysicalTime(), t);
    // At 1,000,000 counts a second this is minus 0.5 s. The reading holds at its highest value
    // until the counter has passed it again: 3.0 - 0.5 + 1.0 gives 3.5 s after the start.
    FakeClock::counterOffset = -500000; // the counter jumps back half a second
    EXPECT_EQ(keeper->getPhysicalTime(), t);
    FakeClock::advance(1.0);
    EXPECT_NEAR(keeper->getPhysicalTime(), 3.5 + start, 1e-6);
}

struct CalibrationCase {
    double counterRate;  // counter seconds per multimedia-clock second
    bool bAdjusted;      // the counter takes the multimedia clock's rate
};

class Calibration : public EngineFixture, public ::testing::WithParamInterface<CalibrationCase> {};

TEST_P(Calibration, AdjustsOnceOnlyWhenTheSkewIsTooGreatAndWithoutAJump) {
    const CalibrationCase& c = GetParam();
    FakeClock::counterRate = c.counterRate;
    double origin = keeper->getPhysicalTime();
    double spc = keeper->secondsPerCount;

    // The argument is in multimedia-clock seconds. At a rate of 1.03 the clock moves 10.194 s
    // while the counter moves 10.5 s, and the next reading is the one that calibrates.
    FakeClock::advance(10.5 / c.counterRate); // the counter reads 10.5 s
    double atCalibration = keeper->getPhysicalTime();
    EXPECT_NEAR(atCalibration - origin, 10.5, 1e-6);
    EXPECT_TRUE(keeper->bCalibrated);
    // A new scale applied to the whole count would shift the time already reported. Only time
    // after the calibration may run at the new rate.
    EXPECT_NEAR(keeper->getPhysicalTime(), atCalibration, 1e-6) << "no jump at the calibration";

    FakeClock::advance(1.0);
    double step = keeper->getPhysicalTime() - atCalibration;
    if (c.bAdjusted) {
        // The multimedia clock counts whole milliseconds from a moment 2 ms
        // after the counter's origin, so its rate is known to a few 1e-4.
        EXPECT_NEAR(step, 1.0, 5e-4);
        // The scale takes the inverse of the skew: about 0.971 for a counter running at 1.03,
        // about 1.031 for one at 0.97.
        EXPECT_NEAR(keeper->secondsPerCount / spc, 1.0 / c.counterRate, 0.003);
    } else {
        EXPECT_NEAR(step, c.counterRate, 1e-5);
        EXPECT_EQ(keeper->secondsPerCount, spc);
    }

    double calibratedSpc = keeper->secondsPerCount;
    FakeClock::counterRate = c.counterRate * 1.5; // a later skew is not looked at again
    FakeClock::advance(20.0);
    keeper->getPhysicalTime();
    EXPECT_EQ(keeper->secondsPerCount, calibratedSpc);
}

// Each case needs its own TimeKeeper because a clock calibrates once. The log starts before the
// constructor runs, and the prefix given to stopLog keeps only the lines of getPhysicalTime. For
// 1.03 the deltas are 10.194 s and 10.5 s, which gives a drift of 3.0 percent and a scaling factor
// of 0.9708.
TEST_F(FrameClock, CalibrationLogsTheDriftAndOnlyAnAdjustmentWhenTooGreat) {
    const struct {
        double rate;
        std::vector<std::string> lines;
    } cases[] = {
        {1.03,
         {"Calibrating timerPeriod...", "timeGetTime() delta: 10.19*", "QueryPerformanceCounter() delta: 10.50*",
          "QueryPerformanceCounter() drift: 3.0*", "WARNING: Skew is too great. Calibrating...", "HPCdrift: 3*",
          "Period scaling factor: 0.97*", "QueryPerformanceCounter() delta (after adjustment): 10.5*"}},
        {1.01,
         {"Calibrating timerPeriod...", "timeGetTime() delta: 10.39*", "QueryPerformanceCounter() delta: 10.50*",
          "QueryPerformanceCounter() drift: 1.0*"}},
    };
    for (const auto& c : cases) {
        FakeClock::reset();
        startLog();
        TimeKeeper clock;
        FakeClock::counterRate = c.rate;
        FakeClock::advance(10.5 / c.rate);
        clock.getPhysicalTime();
        // The second long span must add no lines; a repeated calibration would make the line count
        // differ.
        FakeClock::advance(11.0);
        clock.getPhysicalTime();
        std::vector<std::string> lines = stopLog("TimeKeeper::getPhysicalTime(): ");
        ASSERT_EQ(lines.size(), c.lines.size()) << c.rate;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string& want = c.lines[i];
            // A trailing star means that only the beginning is compared, since the later decimals
            // depend on whole-millisecond ticks. Searching backwards from position 0 can match
            // nowhere but at the start.
            if (want.back() == '*')
                EXPECT_EQ(lines[i].rfind(want.substr(0, want.size() - 1), 0), 0u) << lines[i];
            else
                EXPECT_EQ(lines[i], want);
        }
    }
}

// Three percent of skew either way is adjusted and one percent is left alone, so the limit is
// tested on both sides.
INSTANTIATE_TEST_SUITE_P(Rates, Calibration,
                         ::testing::Values(CalibrationCase{1.03, true}, CalibrationCase{0.97, true},
                                           CalibrationCase{1.01, false}, CalibrationCase{0.99, false}));

// The scaling factor is the multimedia delta over the counter delta, here 0 / 12. Taking it would
// freeze physical time for good, so the old scale has to stay while the calibration still counts
// as done.
TEST_F(FrameClock, AStalledMultimediaClockNeverStopsTheCounter) {
    FakeClock::bTicksStalled = true; // from the clock's construction on
    double spc = keeper->secondsPerCount;
    FakeClock::advance(12.0);
    double t = keeper->getPhysicalTime();
    EXPECT_TRUE(keeper->bCalibrated);
    EXPECT_EQ(keeper->secondsPerCount, spc);
    EXPECT_TRUE(std::isfinite(t));
    FakeClock::advance(1.0);
    EXPECT_NEAR(keeper->getPhysicalTime() - t, 1.0, 1e-6);
}

struct SpanStep {
    int from;
    int to;
    double secondsAfter; // time that passes after the step
};

struct SpanCase {
    // Becomes the end of the test's name, so it must be unique and hold only characters that a
    // test name allows.
    const char* name;
    bool bTickWhilePaused;
    std::vector<SpanStep> steps;
    // Total seconds that must be missing from game time after the last step.
    double discarded;
};

class PausedSpans : public EngineFixture, public ::testing::WithParamInterface<SpanCase> {};

TEST_P(PausedSpans, TakeTheRightSpansOutAndGameTimeNeverGoesBack) {
    const SpanCase& c = GetParam();
    engine->bTickWhilePaused = c.bTickWhilePaused;
    FakeClock::advance(1.0);
    double last = keeper->getGameTime();
    for (const SpanStep& s : c.steps) {
        // The notice goes straight to the keeper and the engine's own mode is not changed, so the
        // span logic is tested alone.
        keeper->onQELmodeChange(s.from, s.to);
        double atStep = keeper->getGameTime();
        EXPECT_GE(atStep, last) << s.from << "->" << s.to;
        FakeClock::advance(s.secondsAfter);
        double later = keeper->getGameTime();
        if (keeper->bDiscarding)
            EXPECT_EQ(later, atStep) << "game time stands still while time is discarded";
        else
            EXPECT_NEAR(later - atStep, s.secondsAfter, 1e-6);
        // Carried into the next step, so the check there catches game time falling back at the
        // moment when discarding starts or ends.
        last = later;
    }
    EXPECT_NEAR(keeper->discardedTime, c.discarded, 1e-6);
    EXPECT_FALSE(keeper->bDiscarding);
}

// While ticking goes on in pause, only the frozen span is taken out: 3.0 s of the device loss, not
// the 0.5 and 0.25 s around it. Without ticking, the whole absence counts as one span, 2 + 3 + 1 =
// 6 s, and passing through the frozen mode must neither end it nor count it twice.
INSTANTIATE_TEST_SUITE_P(
    Modes, PausedSpans,
    ::testing::Values(
        SpanCase{"TickingLeaveAndReturn", true, {{MODE_OK, MODE_PAUSED, 10.0}, {MODE_PAUSED, MODE_OK, 1.0}}, 0.0},
        SpanCase{"TickingDeviceLoss",
                 true,
                 {{MODE_OK, MODE_PAUSED, 0.5}, {MODE_PAUSED, MODE_FROZEN, 3.0}, {MODE_FROZEN, MODE_PAUSED, 0.25},
                  {MODE_PAUSED, MODE_OK, 1.0}},
                 3.0},
        SpanCase{"NotTickingLeaveAndReturn", false, {{MODE_OK, MODE_PAUSED, 10.0}, {MODE_PAUSED, MODE_OK, 1.0}}, 10.0},
        SpanCase{"NotTickingDeviceLossWhilePaused",
                 false,
                 {{MODE_OK, MODE_PAUSED, 2.0}, {MODE_PAUSED, MODE_FROZEN, 3.0}, {MODE_FROZEN, MODE_PAUSED, 1.0},
                  {MODE_PAUSED, MODE_OK, 1.0}},
                 6.0}),
    [](const ::testing::TestParamInfo<SpanCase>& info) { return std::string(info.param.name); });

} // namespace
