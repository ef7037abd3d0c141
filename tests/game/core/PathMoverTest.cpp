// The path mover: segment steps and their length estimate, automatic
// control points, waits by the frame period, the once-only end event,
// stopping by setPosition.
#include "game/core/PathMover.h"

#include "game/core/GameWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

// Makes the end event observable. The counter goes up before the hook runs, so a hook that queues
// more work can't hide the event that called it.
class Mover : public PathMover {
public:
    void moverEvent() override {
        ++events;
        if (onEvent)
            onEvent();
    }
    int events = 0;
    std::function<void()> onEvent;
};

class Path : public gametest::GameWorld {
protected:
    // Advances until the mover raises its event (at most limit times);
    // returns the number of advances taken.
    int advancesToEvent(int limit = 1000) {
        // The count is compared with its value just before each advance, so a test can call this
        // again on a mover that has already raised events. The result is 1-based: an event in the
        // first advance returns 1, and -1 means the limit ran out.
        for (int n = 1; n <= limit; ++n) {
            int before = mover.events;
            mover.advance();
            if (mover.events != before)
                return n;
        }
        return -1;
    }
    Mover mover;
};

TEST_F(Path, AStraightSegmentStepsByItsControlPolygon) {
    mover.moveTo(160, 0, PATH_AUTO, PATH_AUTO, PATH_AUTO, PATH_AUTO, 0);
    mover.advance();
    EXPECT_EQ(mover.ctrl1X, 0);
    EXPECT_EQ(mover.ctrl1Y, 0);
    // The automatic second control is 125 long in the direction from start to end, and it is
    // measured back from the end point: 160 - 125 puts P2 at 35, which gives the 35 in the sum
    // below.
    EXPECT_DOUBLE_EQ(mover.ctrl2X, 125);
    EXPECT_NEAR(mover.ctrl2Y, 0, 1e-12);
    EXPECT_DOUBLE_EQ(mover.tStep, 0.0625); // 10 / (0 + 35 + 125)
    EXPECT_EQ(mover.t, 0.0625);
    EXPECT_GT(mover.x, 0);
    // The mover started at x 0, so the velocity of the first advance equals the position it
    // reached.
    EXPECT_DOUBLE_EQ(mover.vx, mover.x);
    // One advance was already made above, and 16 x 0.0625 is exactly 1, so no rounding can add a
    // step.
    EXPECT_EQ(advancesToEvent(), 15); // the 16th advance overall
    EXPECT_EQ(mover.x, 160);
    EXPECT_EQ(mover.y, 0);
    EXPECT_TRUE(mover.bPathDone);
    // Idle afterwards: no more events, no movement.
    for (int i = 0; i < 5; ++i)
        mover.advance();
    EXPECT_EQ(mover.events, 1);
    EXPECT_EQ(mover.x, 160);
}

TEST_F(Path, TheCurveRunsThroughItsControlPoints) {
    mover.setPosition(10, 20);
    // The first control is an offset added to the start, (10, 20) + (0, 100). The second is
    // subtracted from the end, (110, 20) - (0, -100), which gives P2 = (110, 120).
    mover.moveTo(110, 20, 0, 100, 0, -100, 0);
    mover.advance();
    // P0 (10, 20), P1 (10, 120), P2 (110, 120), P3 (110, 20).
    struct Row {
        double t, x, y;
    };
    // Worked out by hand from the cubic: at t 0.5 y is 20 + 100 x 3 x 0.5 x 0.5 = 95, and at t
    // 0.25 the x weight is 3 x 0.0625 x 0.75 + 0.015625 = 0.15625.
    const Row rows[] = {{0, 10, 20}, {0.5, 60, 95}, {1, 110, 20}, {0.25, 10 + 100 * 0.15625, 20 + 100 * 0.5625}};
    for (const Row& r : rows) {
        PathPoint p = mover.bezierPoint(r.t);
        EXPECT_NEAR(p.x, r.x, 1e-9) << r.t;
        EXPECT_NEAR(p.y, r.y, 1e-9) << r.t;
    }
    // Length estimate 100 + 100 + 100.
    EXPECT_DOUBLE_EQ(mover.tStep, 10.0 / 300.0);
}

TEST_F(Path, AGivenSecondControlCarriesIntoTheNextSegmentsFirst) {
    mover.moveTo(100, 0, 0, 0, 30, 40, 0);
    mover.moveTo(100, 200, PATH_AUTO, PATH_AUTO, PATH_AUTO, PATH_AUTO, 0);
    // Both conditions are needed: t can reach 1 while a node is still queued, and the controls
    // read below must be those of the second segment.
    while (mover.nodes.first || mover.t < 1)
        mover.advance();
    // The second segment left in the direction the first arrived.
    EXPECT_EQ(mover.ctrl1X, 30);
    EXPECT_EQ(mover.ctrl1Y, 40);
    EXPECT_NEAR(mover.ctrl2X, 0, 1e-9);
    // Again 125, although this segment is 200 long and the first test's was 160, so the automatic
    // length does not follow the distance.
    EXPECT_DOUBLE_EQ(mover.ctrl2Y, 125);
}

TEST_F(Path, ShortSegmentsAndFixedStepsFinishAsPromised) {
    // The length estimate is 0.5, so a step of 10 / 0.5 = 20 overshoots the whole curve. The
    // segment must still end exactly on its target.
    mover.moveTo(0.5, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(advancesToEvent(), 1);
    EXPECT_EQ(mover.x, 0.5);

    // Without arc length the step in t depends on the speed alone, so the 1000 pixel distance does
    // not change the number of advances.
    mover.bArcLength = false;
    mover.speed = 80;
    mover.moveTo(1000, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(advancesToEvent(), 8); // 80 / 640 per advance
    EXPECT_EQ(mover.x, 1000);
}

TEST_F(Path, WaitsCountNominalFrames) {
    struct Row {
        double seconds;
        int advances;
    };
    // At 25 frames per second 0.08 s is 2 advances. A zero or negative wait still takes one
    // advance and raises its event.
    const Row rows[] = {{1.0, 25}, {2.0, 50}, {0.08, 2}, {0.0, 1}, {-3.0, 1}};
    for (const Row& r : rows) {
        mover.setPosition(50, 60);
        mover.addWait(r.seconds);
        EXPECT_EQ(advancesToEvent(), r.advances) << r.seconds << " s";
        EXPECT_EQ(mover.x, 50);
        EXPECT_EQ(mover.y, 60);
    }
}

TEST_F(Path, TheNextNodeStartsTheAdvanceAfterOneEndsAndTheEventWaitsForTheLast) {
    // Each segment is short enough to finish in one advance, so the first advance shows an ended
    // node with another still queued: y has not moved and no event has come.
    mover.moveTo(0.5, 0, 0, 0, 0, 0, 0);
    mover.moveTo(0.5, 0.5, 0, 0, 0, 0, 0);
    mover.advance();
    EXPECT_EQ(mover.x, 0.5);
    EXPECT_EQ(mover.y, 0);
    EXPECT_EQ(mover.events, 0);
    EXPECT_FALSE(mover.bPathDone);
    mover.advance();
    EXPECT_EQ(mover.y, 0.5);
    EXPECT_EQ(mover.events, 1);
}

TEST_F(Path, AnEventMayQueueTheNextPath) {
    int queued = 0;
    mover.onEvent = [&] {
        // Runs inside the event itself. The first two events queue another wait and the third does
        // not, so ten advances leave room for a wrong fourth event to show up.
        if (++queued < 3)
            mover.addWait(0);
    };
    mover.addWait(0);
    for (int i = 0; i < 10; ++i)
        mover.advance();
    EXPECT_EQ(mover.events, 3);
}

TEST_F(Path, SetPositionStopsASegmentWithoutTheEvent) {
    mover.moveTo(300, 0, PATH_AUTO, PATH_AUTO, PATH_AUTO, PATH_AUTO, 0);
    mover.addWait(1);
    mover.advance();
    mover.advance();
    mover.setPosition(7, 8);
    // The queued one second wait would end within 25 advances, so 50 are enough to expose a node
    // that survived setPosition.
    for (int i = 0; i < 50; ++i)
        mover.advance();
    EXPECT_EQ(mover.events, 0);
    EXPECT_EQ(mover.x, 7);
    EXPECT_EQ(mover.y, 8);
    EXPECT_EQ(mover.nodes.first, nullptr);
}

TEST_F(Path, WithoutAPlayContextSwayFlagsFollowNoSway) {
    mover.moveTo(0.5, 0, 0, 0, 0, 0, PATH_FOLLOW_SWAY);
    mover.advance();
    // The extra advances after the end would reveal a flagged mover drifting away from its target.
    for (int i = 0; i < 3; ++i)
        mover.advance();
    EXPECT_EQ(mover.x, 0.5);
}

} // namespace
