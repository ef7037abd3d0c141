// Surfaces: anchors by keypad code, the collision circle and where a frame
// lands on the field when drawn.
#include "game/core/Surface.h"

#include "game/core/RecordingSkin.h"

#include <gtest/gtest.h>

namespace {

using gametest::DrawnAt;
using gametest::RecordingSkin;

class SurfaceFixture : public ::testing::Test {
protected:
    // Runs before the engine member is destroyed, so the global pointer does not outlast it.
    void TearDown() override { qel = nullptr; }
    Qel engine{QelWithoutServices{}};
};

TEST_F(SurfaceFixture, DefaultAnchorIsTheCentreRoundedDown) {
    // The fractional height is cut to 17 before it is halved, and both halves round down: 33 / 2 =
    // 16 and 17 / 2 = 8.
    RecordingSkin skin(33, 17.9f);
    Surface s(&skin);
    EXPECT_EQ(s.width, 33);
    EXPECT_EQ(s.height, 17);
    EXPECT_EQ(s.anchorX, 16);
    EXPECT_EQ(s.anchorY, 8);
    // A new frame follows itself, so it stands still until a chain links it.
    EXPECT_EQ(s.pNext, &s);
    EXPECT_EQ(s.frameDuration, 1);
    EXPECT_EQ(s.collisionScale, 1.0);
}

TEST_F(SurfaceFixture, AnchorCodesFollowTheKeypadWithYDownward) {
    struct Row {
        int type;
        int x, y;
    };
    // 41 x 21: halves 20 and 10.
    const Row rows[] = {{0, 0, 0},   {1, 0, 21},  {2, 20, 21}, {3, 41, 21}, {4, 0, 10}, {5, 20, 10},
                        {6, 41, 10}, {7, 0, 0},   {8, 20, 0},  {9, 41, 0},  {42, 7, 3}, {-1, 7, 3}};
    RecordingSkin skin(41, 21);
    Surface s(&skin);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.type);
        // 7 and 3 are results of none of the known codes, so finding them again after 42 or -1
        // shows that an unknown code leaves the anchor alone.
        s.anchorX = 7;
        s.anchorY = 3;
        s.setAnchor(r.type);
        EXPECT_EQ(s.anchorX, r.x);
        EXPECT_EQ(s.anchorY, r.y);
    }
}

TEST_F(SurfaceFixture, BoundsCentreTheImageAndScaleTheRadius) {
    RecordingSkin skin(31, 20);
    Surface s(&skin);
    s.setAnchor(7);
    double cx, cy, r;
    // With the anchor at the top left, the centre is 100 + 15 and 50 + 10. The radius is half the
    // longer side, 31, rounded down to 15; the scale is applied after that, so 15 x 0.25 keeps its
    // fraction.
    s.bounds(100, 50, cx, cy, r);
    EXPECT_EQ(cx, 115);
    EXPECT_EQ(cy, 60);
    EXPECT_EQ(r, 15);
    s.collisionScale = 0.25;
    s.bounds(100, 50, cx, cy, r);
    EXPECT_EQ(r, 3.75);
}

TEST_F(SurfaceFixture, DrawPutsTheAnchorOnTheGivenPixelTruncatingTowardZero) {
    RecordingSkin skin(10, 8);
    Surface s(&skin);
    // The anchor is subtracted before the cut: 4.5 - 5 = -0.5 becomes 0, whereas cutting 4.5 first
    // would give -1. Likewise -10.7 - 5 = -15.7 becomes -15.
    struct Row {
        double x, y;
        DrawnAt topLeft;
    };
    // Anchor (5, 4): the corner lies at (x - 5, y - 4), truncated toward zero.
    const Row rows[] = {{5, 4, {0, 0}}, {325.9, 244.9, {320, 240}}, {4.5, 3.5, {0, 0}}, {3.0, 2.0, {-2, -2}},
                        {-10.7, 0.2, {-15, -3}}};
    for (const Row& r : rows) {
        // The skin is shared by all rows, so old draws have to go before the count and the first
        // entry are checked.
        skin.draws.clear();
        s.draw(r.x, r.y);
        ASSERT_EQ(skin.draws.size(), 1u);
        EXPECT_EQ(skin.draws[0], r.topLeft) << r.x << ", " << r.y;
    }
}

} // namespace
