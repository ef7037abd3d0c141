// Explosions: the launch's random draws and cone lives, the four fade
// stages by remaining life, drawing without the camera, the end of the
// burst and the fatal limits.
#include "game/effects/Explosion.h"

#include "engine/core/engine/QelRandom.h"
#include "game/effects/EffectsWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using gametest::DrawnAt;

// Widening a float literal keeps the float's rounding: this value lies about 8.7e-8 above pi held
// in a double, far more than the few last-place units that EXPECT_DOUBLE_EQ forgives.
constexpr double PI = static_cast<double>(3.14159265f);
constexpr double TWO_PI = static_cast<double>(6.2831854820251465f);

class Burst : public gametest::EffectsWorld {};

// Eight draws are recorded, then the generator is reseeded so that the four sparks consume the
// same sequence, two draws per spark. The zero-width row still uses up its angle draw, so the
// speed stays at the odd index.
TEST_F(Burst, EachSparkDrawsItsAngleThenItsSpeed) {
    struct Row {
        double maxSpeed, direction, spread;
    };
    const Row rows[] = {{5.0, 0, TWO_PI}, {3.0, PI / 2, PI}, {2.0, -PI / 2, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.spread);
        qelSrand(gametest::SEED);
        std::vector<int> draws;
        for (int i = 0; i < 8; ++i)
            draws.push_back(qelRand());
        qelSrand(gametest::SEED);
        Explosion e(200, 100, 4, r.maxSpeed, r.direction, r.spread);
        for (int i = 0; i < 4; ++i) {
            // A draw of 16384 gives 0.5 and so an offset of 0, straight along the direction; 8192
            // gives a quarter of the spread to one side.
            double offset = draws[2 * i] / 32768.0 * r.spread - r.spread / 2;
            double speed = draws[2 * i + 1] / 32768.0 * r.maxSpeed;
            double angle = r.direction + offset;
            const Sparc& s = e.sparcs[i];
            EXPECT_EQ(s.x, 200);
            EXPECT_EQ(s.y, 100);
            EXPECT_DOUBLE_EQ(s.vx, speed * std::cos(angle));
            EXPECT_DOUBLE_EQ(s.vy, speed * std::sin(angle));
            EXPECT_EQ(s.heading, angleToFrame(angle, 32));
            // A full circle or a cone of no width: the whole speed; a cone:
            // less toward its edges.
            double life = r.spread == PI ? speed * (1 - std::fabs(offset / (PI / 2))) : speed;
            // In the half-circle row a spark of speed 2 at an offset of PI / 4 lives 2 * (1 - 0.5)
            // = 1.
            EXPECT_DOUBLE_EQ(s.life, life);
        }
    }
}

// The previous test takes its expectations from the generator itself, so only literals like these
// notice a change in the random sequence.
TEST_F(Burst, TheFirstSparksFromTheFixedSeed) {
    // The launch of a full-circle burst of speed 5 replays from the seed.
    qelSrand(gametest::SEED);
    Explosion e(0, 0, 3, 5.0, 0, TWO_PI);
    struct Row {
        double vx, vy, life;
        int heading;
    };
    const Row rows[] = {
        {-0.34013841805183148, -2.9043447403664313, 2.9241943359375, 31},
        {-0.78194331771285819, 3.284202864109012, 3.376007080078125, 17},
        {-1.5639768609981617, -3.2106541267024906, 3.571319580078125, 30},
    };
    // The tolerance absorbs last-bit differences in sine and cosine; the heading is a whole frame
    // number and must match exactly.
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(e.sparcs[i].vx, rows[i].vx, 1e-9) << i;
        EXPECT_NEAR(e.sparcs[i].vy, rows[i].vy, 1e-9) << i;
        EXPECT_NEAR(e.sparcs[i].life, rows[i].life, 1e-9) << i;
        EXPECT_EQ(e.sparcs[i].heading, rows[i].heading) << i;
    }
}

// The launch values are overwritten with a known spark, which moves before it is drawn: the first
// picture is at (51, 59). Its life of 5.0 covers 40 drawn updates, ten to a stage, so heading 3
// shows frames 3, 35, 67 and 99.
TEST_F(Burst, ASparkFadesThroughFourStagesByItsLifeAndTheBurstThenEnds) {
    Explosion e(0, 0, 2, 5.0, 0, TWO_PI);
    e.sparcs[0] = {50, 60, 1, -1, 5.0, 3};
    e.sparcs[1] = {50, 60, 1, 0, 0.0, 0}; // speed 0: dead from the start
    gameGlobal().cameraX = 100; // sparks ignore the camera
    std::vector<int> frames;
    int updates = 0;
    // The cap of 100 makes a burst that never dies fail the count below instead of hanging the
    // test.
    while (!e.bDead && updates < 100) {
        sparcSheet.clearDraws();
        e.update();
        ++updates;
        std::vector<int> drawn = framesDrawn(sparcSheet);
        if (!drawn.empty()) {
            ASSERT_EQ(drawn.size(), 1u);
            frames.push_back(drawn[0]);
            EXPECT_EQ(sparcSheet[drawn[0]].draws[0], (DrawnAt{50.0f + updates, 60.0f - updates}));
        }
    }
    // The 41st update draws nothing and only marks the burst dead.
    EXPECT_EQ(updates, 41);
    ASSERT_EQ(frames.size(), 40u);
    for (int k = 0; k < 40; ++k)
        EXPECT_EQ(frames[static_cast<std::size_t>(k)], (k / 10) * 32 + 3) << "update " << k;
}

TEST_F(Burst, AnEmptyBurstEndsInItsFirstUpdate) {
    Explosion e(10, 10, 0, 5.0, 0, TWO_PI);
    e.update();
    EXPECT_TRUE(e.bDead);
    EXPECT_EQ(sparcSheet.totalDraws(), 0);
}

// Each fatal launch runs in a child process, which must exit with 255 and print the failed
// condition. Both limits are inclusive, as the last burst sits exactly on them.
TEST_F(Burst, TooManySparksOrTooFastIsFatal) {
    EXPECT_EXIT(Explosion(0, 0, 251, 1.0, 0, 1), testing::ExitedWithCode(255), "numSparcs<=MAXSPARCS");
    EXPECT_EXIT(Explosion(0, 0, 10, 5.01, 0, 1), testing::ExitedWithCode(255), "_maxSpeed<=MAXSPEED");
    Explosion full(0, 0, MAXSPARCS, MAXSPEED, 0, TWO_PI);
    EXPECT_EQ(full.numSparcs, MAXSPARCS);
}

} // namespace
