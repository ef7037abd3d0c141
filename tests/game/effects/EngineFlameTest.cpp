// The engine flame: thrust easing, the flicker by the engine's frame
// parity, boosting (without smoke when no game runs), the disabled flame and
// the frame kept on the chain.
#include "game/effects/EngineFlame.h"

#include "engine/core/engine/QelRandom.h"
#include "game/effects/EffectsWorld.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class Flame : public gametest::EffectsWorld {
protected:
    // The frame of the engine chain each update showed.
    std::vector<int> run(EngineFlame& flame, const std::vector<int>& frameCounts) {
        std::vector<int> frames;
        for (int count : frameCounts) {
            engine->frameCount = count;
            engineSheet.clearDraws();
            flame.update();
            std::vector<int> drawn = framesDrawn(engineSheet);
            frames.push_back(drawn.size() == 1 ? drawn[0] : -1);
        }
        return frames;
    }
};

TEST_F(Flame, ThrustStepsTowardItsTargetWithAFlickerOnOddFrames) {
    EngineFlame flame;
    flame.x = 320;
    flame.y = 400;
    flame.targetThrust = 3;
    EXPECT_EQ(run(flame, {10, 11, 12, 13}), (std::vector<int>{1, 3, 3, 4}));
    EXPECT_EQ(flame.thrust, 3);
    flame.targetThrust = 1;
    flame.flicker = 2;
    EXPECT_EQ(run(flame, {1, 2, 3}), (std::vector<int>{4, 1, 3}));
}

TEST_F(Flame, BoostingAimsAtFiveAndTheFrameStaysOnTheChain) {
    EngineFlame flame;
    flame.x = 100;
    flame.y = 100;
    flame.bBoost = true;
    flame.flicker = 4;
    // Thrust 1..5 then 5; with the flicker of 4 the odd frames would pass
    // the chain's last frame (7); a frame count that wrapped negative is odd.
    EXPECT_EQ(run(flame, {0, -1, 2, 3, 4, 5}), (std::vector<int>{1, 6, 3, 7, 5, 7}));
}

// Boost smoke belongs to the running game's lists; a flame boosting with no
// game running (at the high detail level) draws nothing from the generator
// for puffs and still eases its thrust.
TEST_F(Flame, ABoostingFlameMakesNoSmokeWhenNoGameRuns) {
    gameGlobal().gameData.detailLevel = 1;
    ASSERT_EQ(gameGlobal().pGame, nullptr);
    EngineFlame flame;
    flame.x = 100;
    flame.y = 100;
    flame.bBoost = true;
    std::uint32_t before = qelRandState();
    EXPECT_EQ(run(flame, {0, 2, 4}), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(qelRandState(), before);
}

TEST_F(Flame, ADisabledFlameDoesNothing) {
    EngineFlame flame;
    flame.x = 100;
    flame.y = 100;
    flame.targetThrust = 3;
    flame.bEnabled = false;
    EXPECT_EQ(run(flame, {0, 1}), (std::vector<int>{-1, -1}));
    EXPECT_EQ(flame.thrust, 0);
    EXPECT_EQ(flame.pSurface, nullptr);
}

} // namespace
