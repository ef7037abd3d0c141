/*
 * Checks the frame timer that holds frames to a period: wait lasts for whatever the frame's work
 * has left of it. Each wait moves lastTime on and keeps the old value in previousTime, and their
 * difference is the frame delta. A late frame starts a new period from its own end, so lateness is
 * never made up by shorter frames later.
 */
#include "EngineFixture.h"

#include <cmath>
#include <limits>

namespace {

class FramePacer : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Moves off the starting time, so that a lastTime left at its initial value would show.
        // Setting the period then starts the first frame from now.
        FakeClock::advance(1.0);
        ASSERT_TRUE(engine->timer.setPeriod(0.04));
    }
    // One frame of the given work, then the pacer's wait.
    void frame(double work) {
        FakeClock::advance(work);
        engine->timer.wait();
    }
};

struct PaceCase {
    double work;
    bool bTimerFails;
    double waited;   // seconds the wait lasts
    double overrun;  // the wait's lateness
};

class Pacing : public FramePacer, public ::testing::WithParamInterface<PaceCase> {};

// With 0.06 s of work in a period of 0.04 s there is no wait and the overrun is 0.02 s. Repeating
// the frame three times shows that it stays 0.02 and does not grow to 0.04 and 0.06.
TEST_P(Pacing, WaitsForTheRestOfThePeriodWithoutCatchingUp) {
    const PaceCase& c = GetParam();
    FakeClock::bTimerFails = c.bTimerFails;
    for (int i = 0; i < 3; ++i) {
        double before = engine->timer.lastTime;
        FakeClock::advance(c.work);
        double waitStart = FakeClock::now;
        engine->timer.wait();
        // The tolerance is one timer millisecond and a little more for rounding.
        EXPECT_NEAR(FakeClock::now - waitStart, c.waited, 0.0011);
        EXPECT_NEAR(engine->timer.overrun, c.overrun, 0.0011);
        EXPECT_NEAR(engine->timer.lastTime - before, std::max(c.work, 0.04), 0.0011);
        EXPECT_EQ(engine->timer.previousTime, before);
        EXPECT_DOUBLE_EQ(engine->getFrameDelta(), engine->timer.lastTime - before);
    }
    // A wait of zero arms no timer. When arming fails, the wait must still last its 0.03 s by
    // other means.
    EXPECT_EQ(FakeClock::timersStarted, c.waited > 0 && !c.bTimerFails ? 3 : 0);
}

INSTANTIATE_TEST_SUITE_P(Frames, Pacing,
                         ::testing::Values(PaceCase{0.01, false, 0.03, 0.0}, PaceCase{0.06, false, 0.0, 0.02},
                                           PaceCase{0.01, true, 0.03, 0.0}));

TEST_F(FramePacer, NewPeriodMeasuresTheNextStepFromTheChange) {
    frame(0.01);
    FakeClock::advance(0.015);
    double changedAt = keeper->getGameTime();
    ASSERT_TRUE(engine->timer.setPeriod(0.02));
    EXPECT_EQ(engine->timer.lastTime, changedAt);
    EXPECT_EQ(engine->timer.previousTime, changedAt);
    // 0.005 s of work and 0.015 s of waiting make up the new period.
    frame(0.005);
    // The step is the time since the change, not the old period from the last wait.
    EXPECT_NEAR(engine->getFrameDelta(), keeper->getGameTime() - changedAt, 1e-9);
    EXPECT_NEAR(engine->getFrameDelta(), 0.02, 0.0011);
}

TEST_F(FramePacer, RefusesPeriodsThatAreNotFiniteAndPositive) {
    frame(0.01);
    const double before[] = {engine->timer.period, engine->timer.lastTime, engine->timer.previousTime};
    for (double bad : {0.0, -0.02, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()}) {
        // Time moves before each attempt, so a refused call that still restarted the period would
        // be seen in lastTime.
        FakeClock::advance(0.003);
        EXPECT_FALSE(engine->timer.setPeriod(bad)) << bad;
        EXPECT_EQ(engine->timer.period, before[0]);
        EXPECT_EQ(engine->timer.lastTime, before[1]);
        EXPECT_EQ(engine->timer.previousTime, before[2]);
    }
}

TEST_F(FramePacer, NeverWaitsLongerThanASecond) {
    // Written directly to the field, which leaves lastTime alone.
    engine->timer.period = 3600.0;
    double start = FakeClock::now;
    engine->timer.wait();
    EXPECT_LE(FakeClock::lastDelay, 1000u);
    EXPECT_NEAR(FakeClock::now - start, 1.0, 0.0011);
    engine->osName = "Windows95"; // the sleeping path has the same limit
    start = FakeClock::now;
    engine->timer.wait();
    EXPECT_NEAR(FakeClock::now - start, 1.0, 0.0011);
    EXPECT_NEAR(FakeClock::slept, 1.0, 0.0011);
}

TEST_F(FramePacer, SurvivesATimeOutAndCancelsTheLateTimer) {
    FakeClock::waitResult = WAIT_TIMEOUT;
    frame(0.01);
    EXPECT_EQ(FakeClock::timersKilled, 1);
    // The timer was due after 0.03 s but the wait gave up after a full second, so it counts as
    // 0.97 s late.
    EXPECT_NEAR(engine->timer.overrun, 1.0 - 0.03, 0.0011);
}

TEST_F(FramePacer, AnUnexpectedWaitResultIsFatal) {
    FakeClock::waitResult = 0x2a;
    // The statement runs in a child process, so the exit does not end the test program.
    EXPECT_EXIT(frame(0.01), ::testing::ExitedWithCode(255), "Unknown result 0000002a");
}

} // namespace
