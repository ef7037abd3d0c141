// Smoke: puffs run through the smoke chain by their spent life, faster
// puffs starting later, and the fatal limits.
#include "game/effects/Smoke.h"

#include "engine/core/engine/QelRandom.h"
#include "game/effects/EffectsWorld.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks a Smoke's launch values, the frames its puffs draw as their life runs out, and the limits
// its constructor enforces. The tests read the sparcs array directly and take the drawn frames
// from smokeSheet.
class SmokeFixture : public gametest::EffectsWorld {};

TEST_F(SmokeFixture, PuffsReachTheLastFrameInTheirLastUpdate) {
    struct Row {
        double life;
        std::vector<int> frames;
    };
    const Row rows[] = {
        {5.0, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9,
               10, 10, 11, 11, 12, 12, 13, 13, 14, 14, 15, 15, 16, 16, 17, 17, 18, 18, 19, 19}},
        {1.0, {16, 16, 17, 17, 18, 18, 19, 19}},
        {0.3, {18, 19, 19}},
    };
    for (const Row& r : rows) {
        Smoke smoke(0, 0, 1, 5.0, 0, 1);
        // Replaces the random launch, so that the frames depend on the row's life alone. The
        // expected rows fit a life that loses 0.125 per update: 1.0 lasts 8 drawn updates,
        // starting at frame 16 of 20.
        smoke.sparcs[0] = {300, 200, 0, 2, r.life, 0};
        std::vector<int> frames;
        int updates = 0;
        while (!smoke.bDead && updates < 100) {
            smokeSheet.clearDraws();
            smoke.update();
            ++updates;
            for (int f : framesDrawn(smokeSheet))
                frames.push_back(f);
        }
        EXPECT_EQ(frames, r.frames) << "life " << r.life;
        // The extra update is the one that finds the life spent and draws nothing.
        EXPECT_EQ(updates, static_cast<int>(r.frames.size()) + 1);
    }
}

TEST_F(SmokeFixture, LaunchesLikeAnExplosionWithoutHeadings) {
    qelSrand(gametest::SEED);
    // Drawn only to reach the second number, which sets the speed. Seeding again lets the
    // constructor meet the same two.
    int angleDraw = qelRand();
    int speedDraw = qelRand();
    qelSrand(gametest::SEED);
    Smoke smoke(5, 6, 1, 3.0, 0, 0);
    EXPECT_DOUBLE_EQ(smoke.sparcs[0].vx, speedDraw / 32768.0 * 3.0);
    EXPECT_EQ(smoke.sparcs[0].vy, 0);
    // A cone of no width keeps the whole life instead of 0 / 0.
    EXPECT_DOUBLE_EQ(smoke.sparcs[0].life, speedDraw / 32768.0 * 3.0);
    EXPECT_EQ(smoke.sparcs[0].heading, 0);
    (void)angleDraw;
}

TEST_F(SmokeFixture, TooManyPuffsOrTooFastIsFatal) {
    EXPECT_EXIT(Smoke(0, 0, 300, 1.0, 0, 1), testing::ExitedWithCode(255), "numSparcs<=MAXSPARCS");
    EXPECT_EXIT(Smoke(0, 0, 5, 6.0, 0, 1), testing::ExitedWithCode(255), "_maxSpeed<=MAXSPEED");
}

} // namespace
