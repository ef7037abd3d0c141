/*
 * Ticks and draws Context screens on an engine whose last frame length is set by hand, so the
 * results follow from arithmetic and not from real time. A screen takes that frame, limits it,
 * scales it and adds it to its own time, which then drives its duration and its state machine.
 * Probes hung in as pre context, post context or child record what they were given and which
 * context was current.
 */
#include "EngineFixture.h"

#include "engine/core/engine/Context.h"

#include <vector>

namespace {

// Records the time and step it is ticked with, and the current context
// while it ticks and draws.
class Probe : public QelBase {
public:
    void tick(double t, double step) override {
        times.push_back(t);
        steps.push_back(step);
        tickContext = qel->pCurrentContext;
        QelBase::tick(t, step);
    }
    void render() override { renderContext = qel->pCurrentContext; }
    std::vector<double> times, steps;
    Context* tickContext = nullptr;
    Context* renderContext = nullptr;
};

class Screens : public EngineFixture {
protected:
    // The pacer's last measured frame.
    void setFrame(double seconds) {
        // The frame length is the difference of these two. Ticking a screen does not change them,
        // so repeated ticks take the same step.
        engine->timer.previousTime = 0.0;
        engine->timer.lastTime = seconds;
    }
};

struct StepCase {
    double frame;
    double limit;
    double scale;
    double dt;
};

class ScreenStep : public Screens, public ::testing::WithParamInterface<StepCase> {};

TEST_P(ScreenStep, LimitsTheFrameThenScalesIt) {
    const StepCase& c = GetParam();
    engine->maxFrameDuration = c.limit;
    Context screen;
    screen.timeScale = c.scale;
    setFrame(c.frame);
    screen.tickFrame(0, 0);
    // The order shows in the numbers: 0.1 is cut to 0.05 and then halved to 0.025, while 0.02
    // times 3 gives 0.06, above the limit of 0.05.
    EXPECT_NEAR(screen.dt, c.dt, 1e-12);
    screen.tickFrame(0, 0);
    EXPECT_NEAR(screen.time, 2 * c.dt, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Frames, ScreenStep,
                         ::testing::Values(StepCase{2.0, 0.05, 1.0, 0.05}, StepCase{0.02, 0.05, 0.5, 0.01},
                                           StepCase{0.1, 0.05, 0.5, 0.025}, StepCase{0.02, 0.05, 3.0, 0.06}));

TEST_F(Screens, FinishesOnlyOnceItsTimePassesTheDuration) {
    // Raised so that the 0.5 s frame is not cut. Four such steps make exactly 2.0.
    engine->maxFrameDuration = 1.0;
    setFrame(0.5);
    Context timed, untimed;
    timed.duration = 2.0;
    for (int i = 0; i < 4; ++i) {
        timed.tickFrame(0, 0);
        untimed.tickFrame(0, 0);
    }
    EXPECT_DOUBLE_EQ(timed.time, 2.0);
    EXPECT_FALSE(timed.bFinished) << "exactly the duration is not past it";
    timed.tickFrame(0, 0);
    EXPECT_TRUE(timed.bFinished);
    for (int i = 0; i < 100; ++i)
        untimed.tickFrame(0, 0);
    EXPECT_FALSE(untimed.bFinished);
}

TEST_F(Screens, PreContextGetsThePreviousStepAndPostContextTheCurrent) {
    setFrame(0.02);
    Context screen;
    Probe pre, post;
    screen.pPreContext = &pre;
    screen.pPostContext = &post;
    screen.tickFrame(0, 0);
    screen.tickFrame(0, 0);
    // The pre context runs before the screen advances, so it first gets 0 and 0. The post context
    // runs afterwards and sees 0.04 on the second tick.
    EXPECT_EQ(pre.times, (std::vector<double>{0.0, 0.02}));
    EXPECT_EQ(pre.steps, (std::vector<double>{0.0, 0.02}));
    ASSERT_EQ(post.times.size(), 2u);
    EXPECT_DOUBLE_EQ(post.times[1], 0.04);
    EXPECT_DOUBLE_EQ(post.steps[1], 0.02);
    EXPECT_EQ(pre.tickContext, nullptr);
    EXPECT_EQ(post.tickContext, nullptr);
}

TEST_F(Screens, IsTheCurrentContextOnlyForItsOwnContents) {
    setFrame(0.02);
    Context outer, inner;
    Probe pre, post;
    inner.pPreContext = &pre;
    inner.pPostContext = &post;
    auto* pChild = new Probe();
    inner.addChild(pChild);
    outer.addChild(&inner);
    outer.tickFrame(0, 0);
    outer.renderFrame();
    EXPECT_EQ(pChild->tickContext, &inner);
    EXPECT_EQ(pChild->renderContext, &inner);
    EXPECT_EQ(pre.tickContext, &outer) << "nested screens restore the outer one";
    EXPECT_EQ(pre.renderContext, &outer);
    EXPECT_EQ(post.renderContext, &outer);
    EXPECT_EQ(engine->pCurrentContext, nullptr);
    // The inner screen is a local object, so it is detached before either screen is destroyed and
    // outer keeps no pointer to it.
    outer.removeChild(&inner);
}

// A screen whose own state machine runs a script step.
class ScriptedScreen : public Context {
public:
    void onStateChange() override { switchedAt = time; }
    double switchedAt = -1;
};

TEST_F(Screens, StateMachineRunsOnTheScaledStep) {
    engine->maxFrameDuration = 0.0625;
    setFrame(0.0625);
    ScriptedScreen screen;
    screen.timeScale = 0.5; // 1/32 s per tick
    screen.changeState(7, 0.125, false);
    for (int i = 0; i < 3; ++i)
        screen.tickFrame(0, 0);
    // Three steps of 0.03125 make 0.09375, short of 0.125; the fourth reaches it exactly. The
    // recorded time includes that step, so the screen's time advances before its state changes.
    EXPECT_NE(screen.state, 7);
    screen.tickFrame(0, 0);
    EXPECT_EQ(screen.state, 7);
    EXPECT_EQ(screen.switchedAt, 0.125);
}

} // namespace
