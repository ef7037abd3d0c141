#include "engine/core/objects/StateBase.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// Records every switch as the hook sees it.
class Recorder : public StateBase {
public:
    void onStateChange() override {
        seen.push_back({state, timeInState});
        if (chainFrom >= 0 && state == chainFrom)
            changeState(chainTo, chainDelay, false);
    }
    struct Switch {
        int state;
        double timeInState;
    };
    std::vector<Switch> seen;
    int chainFrom = -1;
    int chainTo = 0;
    double chainDelay = 0;
};
} // namespace

TEST(StateMachine, ImmediateRequestsSwitchBeforeReturning) {
    // Delays of 0 and below both switch at once, with the time in state reset.
    for (double delay : {0.0, -1.0}) {
        Recorder m;
        m.tick(0, 0.75);
        m.changeState(5, delay, false);
        ASSERT_EQ(m.seen.size(), 1u);
        EXPECT_EQ(m.seen[0].state, 5);
        EXPECT_EQ(m.seen[0].timeInState, 0.0);
        EXPECT_EQ(m.state, 5);
        EXPECT_EQ(m.stateGoto, 5);
    }
}

TEST(StateMachine, DelayedSwitchFollowsTheTickTable) {
    struct Step {
        double dt;
        int state;
        double timeInState;
        double stateLeft;
        size_t switches;
    };
    struct Case {
        const char* name;
        double delay;
        std::vector<Step> steps;
    } cases[] = {
        {"four half-second ticks use up two seconds",
         2.0,
         {{0.5, 0, 0.5, 1.5, 0}, {0.5, 0, 1.0, 1.0, 0}, {0.5, 0, 1.5, 0.5, 0}, {0.5, 5, 0.0, 0.0, 1}}},
        {"an overshooting tick switches and keeps the negative remainder",
         1.0,
         {{1.5, 5, 0.0, -0.5, 1}, {0.25, 5, 0.25, -0.5, 1}}},
    };
    for (const Case& c : cases) {
        Recorder m;
        m.changeState(5, c.delay, false);
        EXPECT_TRUE(m.seen.empty()) << c.name;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            m.tick(123.0, s.dt);
            EXPECT_EQ(m.state, s.state) << c.name << " step " << i;
            EXPECT_DOUBLE_EQ(m.timeInState, s.timeInState) << c.name << " step " << i;
            EXPECT_DOUBLE_EQ(m.stateLeft, s.stateLeft) << c.name << " step " << i;
            EXPECT_EQ(m.seen.size(), s.switches) << c.name << " step " << i;
        }
    }
}

TEST(StateMachine, RepeatedRequestsAreIgnoredUnlessForced) {
    // Pending: the same target keeps the first delay running; forced, it restarts.
    Recorder pending;
    pending.changeState(5, 1.0, false);
    pending.tick(0, 0.5);
    pending.changeState(5, 3.0, false);
    EXPECT_DOUBLE_EQ(pending.stateLeft, 0.5);
    pending.changeState(5, 3.0, true);
    EXPECT_DOUBLE_EQ(pending.stateLeft, 3.0);

    // A different target replaces the pending one.
    pending.changeState(7, 0.25, false);
    pending.tick(0, 0.25);
    EXPECT_EQ(pending.state, 7);
    ASSERT_EQ(pending.seen.size(), 1u);

    // Settled: the same state again calls no hook; forced, it calls it and
    // restarts the time in state.
    Recorder settled;
    settled.changeState(3, 0, false);
    settled.tick(0, 2.0);
    settled.changeState(3, 0, false);
    EXPECT_EQ(settled.seen.size(), 1u);
    EXPECT_DOUBLE_EQ(settled.timeInState, 2.0);
    settled.changeState(3, 0, true);
    EXPECT_EQ(settled.seen.size(), 2u);
    EXPECT_EQ(settled.timeInState, 0.0);

    // The test is against the last request, not the current state: with a
    // switch to 4 pending, asking for the current state 3 is a new request.
    Recorder back;
    back.changeState(3, 0, false);
    back.changeState(4, 1.0, false);
    back.changeState(3, 0, false);
    EXPECT_EQ(back.state, 3);
    EXPECT_EQ(back.seen.size(), 2u);
    back.tick(0, 2.0);
    EXPECT_EQ(back.state, 3);
}

TEST(StateMachine, HookChainsStatesWithinOneTick) {
    Recorder m;
    m.chainFrom = 1;
    m.chainTo = 2;
    m.chainDelay = 0;
    m.changeState(1, 0.5, false);
    m.tick(0, 0.5);
    ASSERT_EQ(m.seen.size(), 2u);
    EXPECT_EQ(m.seen[0].state, 1);
    EXPECT_EQ(m.seen[1].state, 2);
    EXPECT_EQ(m.state, 2);

    // A delayed request from the hook arms a new switch instead of a second
    // one in the same tick.
    Recorder delayed;
    delayed.chainFrom = 1;
    delayed.chainTo = 2;
    delayed.chainDelay = 1.0;
    delayed.changeState(1, 0.5, false);
    delayed.tick(0, 0.75);
    EXPECT_EQ(delayed.state, 1);
    EXPECT_DOUBLE_EQ(delayed.stateLeft, 1.0);
    delayed.tick(0, 1.0);
    EXPECT_EQ(delayed.state, 2);
}
