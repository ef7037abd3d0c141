// The stepped clock: it moves only at the pacer's waits and at sleeps, by
// exactly one step each, on every clock the engine reads.
#include "engine/core/engine/SteppedClock.h"
#include "engine/core/engine/TimeSource.h"

#include <gtest/gtest.h>

namespace {

struct SteppedClockScope {
    explicit SteppedClockScope(double step) { SteppedClock::install(step); }
    ~SteppedClockScope() { SteppedClock::uninstall(); }
};

TEST(SteppedClock, OnlyWaitsAndSleepsMoveItByOneStepEach) {
    SteppedClockScope scope(1.0 / 25);
    const TimeSource& clock = TimeSource::get();
    std::int64_t frequency = 0, before = 0, after = 0;
    ASSERT_TRUE(clock.queryPerformanceFrequency(&frequency));
    clock.queryPerformanceCounter(&before);
    clock.queryPerformanceCounter(&after);
    EXPECT_EQ(after, before) << "reading it moves nothing";

    // A timer armed for any delay ends at the next step, and so does a sleep.
    EXPECT_NE(clock.timeSetEvent(37, 1, nullptr, 0, 0), 0u);
    EXPECT_EQ(clock.waitForSingleObject(nullptr, 1000), static_cast<DWORD>(WAIT_OBJECT_0));
    clock.sleep(500);
    clock.queryPerformanceCounter(&after);
    EXPECT_EQ(after - before, 2 * frequency / 25);
    EXPECT_EQ(clock.timeGetTime(), 80u);
    EXPECT_DOUBLE_EQ(SteppedClock::now(), 0.08);
}

TEST(SteppedClock, UninstallGivesThePlatformClockBack) {
    { SteppedClockScope scope(0.04); EXPECT_NE(&TimeSource::get(), &TimeSource::platform()); }
    EXPECT_EQ(&TimeSource::get(), &TimeSource::platform());
}

TEST(SteppedClockDeathTest, AStepThatIsNoTimeIsFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(SteppedClock::install(0), "Clock step 0 is not a positive time.");
}

} // namespace
