/*
 * Runs the engine's frame function over a counting screen and a fake clock, and checks what a
 * frame does in each display mode. Tests set the inputs a frame looks at, such as the window's
 * activity or a freeze request, run some frames, and then compare the mode, the counters and the
 * time slept. A frame that leaves a mode does no other work, so the expected counts depend on
 * exactly how many frames are run. Going down to frozen takes one frame, while coming back takes
 * one frame for each step.
 */
#include "EngineFixture.h"

#include "engine/core/engine/Context.h"

#include <gmock/gmock.h>

#include <climits>
#include <utility>
#include <vector>

namespace {

// A screen that counts its ticks and renders.
class CountingScreen : public Context {
public:
    void tickContents(double t, double step) override {
        ++ticks;
        Context::tickContents(t, step);
    }
    void renderContents() override {
        ++renders;
        Context::renderContents();
    }
    int ticks = 0;
    int renders = 0;
};

// Records every display-mode notice, with the order in which the recorders heard it.
class ModeRecorder : public QelBase {
public:
    explicit ModeRecorder(std::vector<std::pair<int, std::string>>* pLog, const char* name)
        : pLog(pLog), name(name) {}
    void onQELmodeChange(int fromMode, int toMode) override {
        EXPECT_EQ(qel->qelMode, toMode) << "the new mode is stored before the notice";
        // Packs a step into two digits, so 32 is the step from 3 (OK) to 2 (paused), and 21 goes
        // on to 1 (frozen).
        pLog->emplace_back(fromMode * 10 + toMode, name);
    }
    // Belongs to the test and is shared by its recorders, which is what makes their relative order
    // visible.
    std::vector<std::pair<int, std::string>>* pLog;
    std::string name;
};

class FrameLoop : public EngineFixture {
protected:
    // The base class has to run first, since it provides the engine whose period is set here.
    // Teardown goes in the reverse order.
    void SetUp() override {
        EngineFixture::SetUp();
        engine->timer.setPeriod(0.01);
        screen = new CountingScreen();
    }
    void TearDown() override {
        delete screen;
        EngineFixture::TearDown();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine->frame(screen);
    }
    CountingScreen* screen = nullptr;
};

// Two frames count, the one that pauses does not, and three ticking paused frames bring the count
// to 5. The frame that returns to OK leaves it there.
TEST_F(FrameLoop, InactiveWindowPausesAndKeepsTickingByDefault) {
    frames(2);
    EXPECT_EQ(engine->frameCount, 2);
    engine->bWindowActive = false;
    frames(1);
    EXPECT_EQ(engine->qelMode, MODE_PAUSED);
    EXPECT_EQ(engine->frameCount, 2) << "the changing frame does nothing else";
    double before = FakeClock::slept;
    frames(3);
    EXPECT_EQ(engine->frameCount, 5);
    EXPECT_EQ(screen->ticks, 5);
    EXPECT_EQ(FakeClock::slept, before) << "no sleep while ticking paused";
    engine->bWindowActive = true;
    frames(1);
    EXPECT_EQ(engine->qelMode, MODE_OK);
    EXPECT_EQ(engine->frameCount, 5);
    EXPECT_EQ(keeper->discardedTime, 0.0);
}

TEST_F(FrameLoop, InactiveWindowWithoutTickingSleepsAndOnlyDraws) {
    engine->bTickWhilePaused = false;
    frames(1);
    engine->bWindowActive = false;
    frames(1);
    ASSERT_EQ(engine->qelMode, MODE_PAUSED);
    double gameTime = keeper->getGameTime();
    double lastWait = engine->timer.lastTime;
    int ticks = screen->ticks, renders = screen->renders;
    frames(4);
    EXPECT_EQ(screen->ticks, ticks);
    EXPECT_EQ(screen->renders, renders + 4);
    EXPECT_EQ(engine->frameCount, 1);
    // The total is compared without a starting value, so the frames before the pause must not have
    // slept either.
    EXPECT_NEAR(FakeClock::slept, 2.0, 1e-9) << "500 ms per paused frame";
    EXPECT_EQ(engine->timer.lastTime, lastWait) << "no pacer wait";
    EXPECT_EQ(keeper->getGameTime(), gameTime) << "the game clock stands";
    engine->bWindowActive = true;
    frames(1);
    EXPECT_EQ(engine->qelMode, MODE_OK);
    // Four paused frames of 0.5 s each. The frames that change the mode take no fake time, so they
    // add nothing.
    EXPECT_NEAR(keeper->discardedTime, 2.0, 1e-6);
}

// The request is acted on at the end of the second frame, which takes both steps down at once. The
// third frame only reaches paused and the fourth only reaches OK, so the render count stays at 2.
TEST_F(FrameLoop, FreezeRequestCompletesTheFrameThenStepsBackThroughPaused) {
    frames(1);
    engine->bFreezeRequest = true;
    frames(1);
    EXPECT_EQ(screen->renders, 2) << "the requesting frame still draws";
    EXPECT_EQ(engine->qelMode, MODE_FROZEN);
    EXPECT_FALSE(engine->bFreezeRequest);
    frames(1);
    EXPECT_EQ(engine->qelMode, MODE_PAUSED);
    frames(1);
    EXPECT_EQ(engine->qelMode, MODE_OK);
    EXPECT_EQ(screen->renders, 2) << "nothing is drawn while changing modes";
}

TEST_F(FrameLoop, FrozenWithAnInactiveWindowWaitsForTheWindow) {
    engine->bFreezeRequest = true;
    frames(1);
    ASSERT_EQ(engine->qelMode, MODE_FROZEN);
    engine->bWindowActive = false;
    double before = FakeClock::slept;
    frames(3);
    EXPECT_EQ(engine->qelMode, MODE_FROZEN);
    // The frozen wait is 100 ms a frame, shorter than the 500 ms of a paused one.
    EXPECT_NEAR(FakeClock::slept - before, 0.3, 1e-9);
}

TEST_F(FrameLoop, FreezeRequestWhilePausedWaitsForOk) {
    engine->bWindowActive = false;
    frames(1);
    ASSERT_EQ(engine->qelMode, MODE_PAUSED);
    engine->bFreezeRequest = true;
    frames(2);
    EXPECT_EQ(engine->qelMode, MODE_PAUSED);
    EXPECT_TRUE(engine->bFreezeRequest);
    // Of the next two frames, the first only returns to OK. The second is a full frame, and the
    // request kept through the pause freezes the engine at its end.
    engine->bWindowActive = true;
    frames(2);
    EXPECT_EQ(engine->qelMode, MODE_FROZEN);
    EXPECT_FALSE(engine->bFreezeRequest);
}

// Every recorder hears one step before any of them hears the next, in the order in which they were
// constructed. A jump from OK to frozen therefore gives four notices, not two.
TEST_F(FrameLoop, ModeNoticesGoOneStepAtATimeToEveryObjectInOrder) {
    std::vector<std::pair<int, std::string>> heard;
    ModeRecorder first(&heard, "first"), second(&heard, "second");
    engine->changeQELmode(MODE_FROZEN);
    engine->changeQELmode(MODE_OK);
    const std::vector<std::pair<int, std::string>> expected = {
        {32, "first"}, {32, "second"}, {21, "first"}, {21, "second"},
        {12, "first"}, {12, "second"}, {23, "first"}, {23, "second"}};
    EXPECT_EQ(heard, expected);

    heard.clear();
    engine->changeQELmode(MODE_OK);
    EXPECT_TRUE(heard.empty()) << "no step, no notice";
    // Once shutdown has begun, a change request is dropped without a notice and the mode stays as
    // it was.
    engine->bShuttingDown = true;
    engine->changeQELmode(MODE_FROZEN);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(engine->qelMode, MODE_OK);
}

TEST_F(FrameLoop, FrameRatesAreBoundedAndTheFirstFrameTimeIsItsWorkTime) {
    frames(1);
    // The fake clock does not move during the frame's work: both times are
    // raised to 10 microseconds.
    EXPECT_DOUBLE_EQ(engine->fps, 100000.0);
    EXPECT_DOUBLE_EQ(engine->forcedFps, engine->fps);
    // The slot is the frame count after the frame, hence 1 and not 0. The ring holds whole
    // numbers, and 1 / 0.00001 may be cut to 99999.
    EXPECT_GE(engine->fpsRing[1], 99999);
    EXPECT_LE(engine->fpsRing[1], 100000);
    EXPECT_EQ(engine->lastFrameEnd, keeper->getGameTime() - 0.01) << "render-done of the frame, before the wait";
}

TEST_F(FrameLoop, FrameCountWrapsWithoutAWildRingIndex) {
    engine->frameCount = INT_MAX;
    frames(2);
    EXPECT_EQ(engine->frameCount, INT_MIN + 1);
    // The count goes from INT_MAX through INT_MIN to INT_MIN + 1. A signed remainder of such a
    // number can be negative and point before the ring, so the index is taken from the unsigned
    // value.
    EXPECT_GE(engine->fpsRing[(static_cast<unsigned>(INT_MIN) + 1u) % FPS_RING_SIZE], 99999);
}

TEST_F(FrameLoop, StatisticsLinesFollowTheDebugBits) {
    frames(3);
    // The counters are set after the frames, so that nothing the frames do can change the values
    // expected in the text.
    engine->renderablesDrawn = 4;
    engine->renderablesConsidered = 9;
    engine->vertexCount = 120;
    engine->vbufferWriteCount = 2;
    engine->updateVisualsCount = 3;
    engine->invXformCount = 5;
    engine->collisionCount = 6;
    engine->textureCount = 7;
    engine->texturePixelCount = 5000;

    engine->debugLevel = 0;
    EXPECT_TRUE(engine->buildStatistics().empty());
    engine->debugLevel = FRAME_DEBUG_FPS;
    auto fpsOnly = engine->buildStatistics();
    ASSERT_EQ(fpsOnly.size(), 1u);
    EXPECT_EQ(fpsOnly[0].y, 0);
    EXPECT_EQ(fpsOnly[0].text.rfind("frame: fps=100000.0(forced=", 0), 0u) << fpsOnly[0].text;
    engine->debugLevel = FRAME_DEBUG_STATS;
    auto stats = engine->buildStatistics();
    ASSERT_EQ(stats.size(), 5u);
    const int ys[] = {10, 20, 30, 40, 50};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(stats[i].y, ys[i]);
    EXPECT_EQ(stats[0].text.rfind("global clock: ", 0), 0u);
    // The 10 ms wait may print as 9 because the difference of two times can fall just below it
    // before it is cut to whole milliseconds.
    EXPECT_THAT(stats[1].text, ::testing::MatchesRegex("tick\\( 0ms\\), console\\( 0ms\\), render\\( 0ms\\), hud\\( 0ms\\), "
                                                       "present\\( 0ms\\), timerwait\\( ?(9|10)ms\\), misc\\(-?[ 0-9]+ms\\)"));
    EXPECT_EQ(stats[2].text, "4/9 renderables, 120 vertices, 2 vbuffer writes, 3 update visuals, 5 invXforms, 6 collisions");
    // 5000 pixels print as 4K: the unit is 1024 and the rest is dropped.
    EXPECT_EQ(stats[3].text, "7 textures used (4Kpixels) ");
}

} // namespace
