// Feathers: the order of their random start, the decaying push and the
// sinking, the swing through the feather chain and the end of their life.
#include "game/effects/Feather.h"

#include "engine/core/engine/QelRandom.h"
#include "game/effects/EffectsWorld.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class FeatherFixture : public gametest::EffectsWorld {};

// Five draws are replayed in order, so swapping two of them in the constructor breaks this test. A
// draw of 27 gives a push of 27 % 20 - 10 = -3.
TEST_F(FeatherFixture, DrawsThePushesTheLifeThenTheSwing) {
    qelSrand(gametest::SEED);
    int d[5];
    for (int& v : d)
        v = qelRand();
    qelSrand(gametest::SEED);
    Feather f(100, 50);
    EXPECT_EQ(f.vx, d[0] % 20 - 10);
    EXPECT_EQ(f.vy, d[1] % 20 - 10);
    EXPECT_EQ(f.life, d[2] % 50 + 50);
    EXPECT_EQ(f.sway.value, d[3] % 15);
    EXPECT_EQ(f.sway.direction, (d[4] & 1) ? 1 : -1);
    EXPECT_EQ(f.sway.minValue, 0);
    EXPECT_EQ(f.sway.maxValue, 15);
}

// The seed is set once for all three feathers, so the later rows hold only if each constructor
// takes the same number of draws as before.
TEST_F(FeatherFixture, TheFirstFeathersFromTheFixedSeed) {
    qelSrand(gametest::SEED);
    struct Row {
        double vx, vy;
        int life, swing, direction;
    };
    const Row rows[] = {
        {-6, -6, 95, 0, -1},
        {-5, 7, 63, 2, -1},
        {9, -10, 93, 12, -1},
    };
    for (const Row& r : rows) {
        Feather f(0, 0);
        EXPECT_EQ(f.vx, r.vx);
        EXPECT_EQ(f.vy, r.vy);
        EXPECT_EQ(f.life, r.life);
        EXPECT_EQ(f.sway.value, r.swing);
        EXPECT_EQ(f.sway.direction, r.direction);
    }
}

TEST_F(FeatherFixture, ThePushDecaysWhileTheFeatherSinks) {
    Feather f(300, 100);
    f.vx = 7;
    f.vy = -3;
    // A long life keeps the feather from dying within the 16 updates.
    f.life = 1000;
    std::vector<double> vx, y;
    for (int i = 0; i < 16; ++i) {
        f.update();
        vx.push_back(f.vx);
        y.push_back(f.y);
    }
    // The push shrinks by 0.5 before the move and stops at 0 without changing sign.
    EXPECT_EQ(vx, (std::vector<double>{6.5, 6, 5.5, 5, 4.5, 4, 3.5, 3, 2.5, 2, 1.5, 1, 0.5, 0, 0, 0}));
    // vy -2.5, -2, ... 0, each plus the sink of 2.
    EXPECT_EQ(y[0], 99.5);
    // Six updates add up to -7.5 of push and 6 * 2 = 12 of sink, which puts the feather at 104.5.
    EXPECT_EQ(y[5], 100 + (-2.5 - 2 - 1.5 - 1 - 0.5 + 0) + 12);
    EXPECT_EQ(y[15] - y[14], 2);
}

TEST_F(FeatherFixture, ItSwingsThroughTheChainAndLivesItsLife) {
    Feather f(300, 100);
    f.vx = f.vy = 0;
    f.life = 20;
    // Starting at 13 and rising, the swing reaches its upper bound of 15 on the second update and
    // turns there; 15 / 2 = 7 is the last of the eight feather frames.
    f.sway.init(0, 15, 13, 1);
    std::vector<int> frames;
    int updates = 0;
    while (!f.bDead && updates < 100) {
        featherSheet.clearDraws();
        f.update();
        ++updates;
        for (int frame : framesDrawn(featherSheet))
            frames.push_back(frame);
    }
    EXPECT_EQ(updates, 20);
    // Swing 14, 15, 14, 13 ... halved.
    EXPECT_EQ(std::vector<int>(frames.begin(), frames.begin() + 6), (std::vector<int>{7, 7, 7, 6, 6, 5}));
    // Twenty frames in twenty updates means the feather is still drawn in the update that ends its
    // life.
    EXPECT_EQ(frames.size(), 20u);
}

} // namespace
