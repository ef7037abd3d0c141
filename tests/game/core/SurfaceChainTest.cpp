// Chains: frame lookup and its fatal range check, linking ranges into
// animations, chain-wide anchors and scales, and the frame of a heading.
#include "game/core/SurfaceChain.h"

#include "game/core/RecordingSkin.h"
#include "game/core/Surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using gametest::SkinSheet;

class Chain : public ::testing::Test {
protected:
    void TearDown() override { qel = nullptr; }
    Qel engine{QelWithoutServices{}};
};

// The frame each frame of the chain follows: its index, -1 for none.
std::vector<int> successors(const SurfaceChain& chain) {
    std::vector<int> out;
    for (Surface* s : chain.surfaces) {
        int next = -1;
        for (int i = 0; i < chain.count; ++i)
            if (s->pNext == chain.surfaces[static_cast<std::size_t>(i)])
                next = i;
        out.push_back(next);
    }
    return out;
}

TEST_F(Chain, FramesStartStillAndInSkinOrder) {
    SkinSheet sheet(3, 8, 8);
    sheet[1].width = 12;
    SurfaceChain chain(sheet.skins);
    ASSERT_EQ(chain.count, 3);
    EXPECT_EQ(chain.getSurf(1)->width, 12);
    EXPECT_EQ(successors(chain), (std::vector<int>{0, 1, 2}));
}

TEST_F(Chain, FramesOutsideTheChainAreFatal) {
    SkinSheet sheet(5, 8, 8);
    SurfaceChain chain(sheet.skins);
    EXPECT_EXIT(chain.getSurf(-1), testing::ExitedWithCode(255), "Requested surface at index -1, only 0-4 present");
    EXPECT_EXIT(chain.getSurf(5), testing::ExitedWithCode(255), "Requested surface at index 5, only 0-4 present");
    EXPECT_EXIT(chain.subChain(LINK_LOOP, 5, 1), testing::ExitedWithCode(255), "index 5, only 0-4");
    EXPECT_EXIT(chain.subChain(LINK_LOOP, -2, 3), testing::ExitedWithCode(255), "index -2, only 0-4");
}

TEST_F(Chain, SubChainLinksTheRangeAndAppliesTheEndRule) {
    struct Row {
        int frames, endType, first, length;
        std::vector<int> next;
    };
    const Row rows[] = {
        {3, LINK_ONCE, 0, -1, {1, 2, -1}},
        {3, LINK_LOOP, 0, -1, {1, 2, 0}},
        {3, LINK_ONCE, 1, -1, {0, 2, -1}},
        {5, LINK_HOLD, 2, 10, {0, 1, 3, 4, 4}},
        {5, LINK_LOOP, 1, 2, {0, 2, 1, 3, 4}},
        // An unknown end rule links the range and leaves the last frame be.
        {4, 7, 0, 3, {1, 2, 2, 3}},
        // An empty range: only the end rule, on the first frame.
        {3, LINK_ONCE, 1, 0, {0, -1, 2}},
        // A range far past the end is cut at the last frame, not wrapped.
        {4, LINK_LOOP, 2, 0x7fffffff, {0, 1, 3, 2}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.frames << " frames, end " << r.endType << ", " << r.first << "+"
                                        << r.length);
        SkinSheet sheet(r.frames, 8, 8);
        SurfaceChain chain(sheet.skins);
        chain.subChain(r.endType, r.first, r.length);
        EXPECT_EQ(successors(chain), r.next);
    }
}

TEST_F(Chain, AnchorAndCollisionScaleReachEveryFrame) {
    SkinSheet sheet(3, 20, 10);
    SurfaceChain chain(sheet.skins);
    chain.setAnchor(8);
    chain.setCollisionScale(0.75);
    for (Surface* s : chain.surfaces) {
        EXPECT_EQ(s->anchorX, 10);
        EXPECT_EQ(s->anchorY, 0);
        double cx, cy, r;
        s->bounds(0, 0, cx, cy, r);
        EXPECT_EQ(r, 7.5);
    }
}

TEST(AngleToFrame, HeadingsPickTheNearestTurnOfTheChain) {
    const double pi = static_cast<double>(3.14159265f);
    const double huge = 1.0e300;
    struct Row {
        double angle;
        int frames, frame;
    };
    const Row rows[] = {
        {-pi / 2, 32, 0},
        {0, 32, 8},
        {pi / 2, 32, 16},
        {pi, 32, 24},
        {3 * pi / 2 - 0.01, 32, 0}, // rounds up to 32, which wraps to 0
        {2 * pi, 32, 8},
        {-pi, 32, 24},
        {-5 * pi / 2, 32, 0},
        {0, 16, 4},
        {0, 1, 0},
        {-101 * pi, 32, 24},
        {1000.0 * pi + pi, 32, 24},
        // Reduced in one step, to the same frame as the angle's remainder.
        {huge, 32, angleToFrame(std::fmod(huge, 2 * pi) - pi / 2, 32)},
        {std::numeric_limits<double>::quiet_NaN(), 32, 0},
        {std::numeric_limits<double>::infinity(), 32, 0},
        {-std::numeric_limits<double>::infinity(), 32, 0},
        {0, 0, 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(angleToFrame(r.angle, r.frames), r.frame) << r.angle << " in " << r.frames << " frames";
}

TEST_F(Chain, SurfByAngleTakesTheHeadingsFrame) {
    SkinSheet sheet(8, 4, 4);
    SurfaceChain chain(sheet.skins);
    EXPECT_EQ(SurfaceChain::getSurfByAngle(0, &chain), chain.getSurf(2));
}

} // namespace
