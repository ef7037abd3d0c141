// Pickups on their own: the random throw in its draw order, gravity and the
// bounce on the ground line, the rest of food before it vanishes, the coin
// that vanishes once its bounce is spent and turns at the side edges, and
// the fall of atoms and gift boxes.
#include "game/enemies/Atom.h"
#include "game/enemies/Coin.h"
#include "game/enemies/GiftBox.h"
#include "game/enemies/RoastVorlack.h"
#include "game/enemies/VorlackLeg.h"

#include "engine/core/engine/QelRandom.h"
#include "game/enemies/PickupsWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// Checks pickups without a running play context, on the chains that PickupsWorld binds to the game
// global. The constructor tests replay the random numbers from a fixed seed and work out the
// expected throw from them. The motion tests overwrite the random velocities with fixed ones, call
// update() and follow position, velocity and bDead. Ground line, rest and removal differ between
// food, coins and falling boxes, so each has its own test.
constexpr double TWO_PI = 6.2831854820251465;
// Pi rounded to float and widened to double, like TWO_PI above. The double value of pi would
// differ from the eighth digit on, too far for EXPECT_DOUBLE_EQ.
constexpr double PI = 3.1415927410125732;

class PickupMotion : public gametest::PickupsWorld {
protected:
    // The engine's draws from the fixed seed, as u = rand / 32768 or raw.
    static std::vector<int> draws(int n) {
        // Seeds before and after drawing: the caller learns the first n numbers, and the object it
        // builds next draws the same ones again. Nothing else may draw in between.
        qelSrand(gametest::SEED);
        std::vector<int> values;
        for (int i = 0; i < n; ++i)
            values.push_back(qelRand());
        qelSrand(gametest::SEED);
        return values;
    }
    static double u(int draw) { return draw / 32768.0; }
};

TEST_F(PickupMotion, ThrowsDrawTheirNumbersInOrder) {
    {
        // Fetched first because draws() seeds again. If the leg takes exactly four numbers, the
        // next qelRand() after it must return this fifth one.
        int fifth = draws(5)[4];
        auto d = draws(4);
        VorlackLeg leg(100, 200);
        double direction = TWO_PI * u(d[0]), speed = 10 * u(d[1]);
        EXPECT_DOUBLE_EQ(leg.velX, speed * std::cos(direction));
        EXPECT_DOUBLE_EQ(leg.velY, speed * std::sin(direction));
        EXPECT_DOUBLE_EQ(leg.spinAngle, TWO_PI * u(d[2]));
        // A quarter turn times u, less an eighth of a turn: the leg spins up to pi/4 per update
        // either way.
        EXPECT_DOUBLE_EQ(leg.spinRate, 1.5707963705062866 * u(d[3]) - 0.7853981852531433);
        EXPECT_EQ(leg.pSurface, SurfaceChain::getSurfByAngle(leg.spinAngle, legChain.get()));
        EXPECT_EQ(qelRand(), fifth) << "the leg drew other than four numbers";
    }
    {
        auto d = draws(2);
        RoastVorlack roastVorlack(100, 200);
        double direction = TWO_PI * u(d[0]), speed = 10 * u(d[1]);
        EXPECT_DOUBLE_EQ(roastVorlack.velX, speed * std::cos(direction));
        EXPECT_DOUBLE_EQ(roastVorlack.velY, speed * std::sin(direction));
        EXPECT_EQ(roastVorlack.pSurface, roast.get());
    }
    {
        auto d = draws(3);
        Coin coin(100, 200);
        // The angle lies between -pi and 0, where the sine is not positive. As y grows downward,
        // the coin rises or flies level. Its horizontal speed is halved as well.
        double direction = -PI * u(d[0]), speed = 10 * u(d[1]);
        EXPECT_DOUBLE_EQ(coin.velX, speed * std::cos(direction) * 0.5);
        EXPECT_DOUBLE_EQ(coin.velY, speed * std::sin(direction));
        EXPECT_LE(coin.velY, 0) << "coins are thrown upward";
        // The third number picks the starting frame among the 8 of the coin chain.
        EXPECT_EQ(coin.pSurface, coinChain->getSurf(d[2] % 8));
    }
    {
        // Both objects draw from one sequence, so the atom must be built before the box: it takes
        // the first number and the box the second. Each falls 2 to 6 pixels per update.
        auto d = draws(2);
        Atom atom(100, 200, false);
        GiftBox box(100, 200, 2);
        EXPECT_EQ(atom.fallSpeed, d[0] % 5 + 2);
        EXPECT_EQ(box.fallSpeed, d[1] % 5 + 2);
        EXPECT_TRUE(atom.bTeamPlay);
        EXPECT_TRUE(box.bTeamPlay);
        EXPECT_EQ(atom.pSurface, atomChain->getSurf(0));
        EXPECT_EQ(box.pSurface, giftChains[2]->getSurf(0));
    }
}

// Food falls, bounces at half speed below the ground line until the bounce
// is below half a pixel, then lies still 10..59 updates and vanishes.
TEST_F(PickupMotion, FoodBouncesThenRestsThenVanishes) {
    struct Food {
        const char* name;
        double gravity;
        std::function<Pickup*()> make;
    };
    const Food kinds[] = {
        {"leg", 0.5, [] { return new VorlackLeg(300, 440); }},
        {"roast", 0.25, [] { return new RoastVorlack(300, 440); }},
    };
    for (const Food& kind : kinds) {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<Pickup> food(kind.make());
        // Velocity and rest timer are reached through the concrete class, as the two kinds of food
        // are handled here through a Pickup pointer. Returning a reference lets the test set the
        // velocity too.
        auto velX = [&]() -> double& {
            if (auto* leg = dynamic_cast<VorlackLeg*>(food.get()))
                return leg->velX;
            return static_cast<RoastVorlack*>(food.get())->velX;
        };
        auto velY = [&]() -> double& {
            if (auto* leg = dynamic_cast<VorlackLeg*>(food.get()))
                return leg->velY;
            return static_cast<RoastVorlack*>(food.get())->velY;
        };
        auto restTimer = [&]() -> int {
            if (auto* leg = dynamic_cast<VorlackLeg*>(food.get()))
                return leg->restTimer;
            return static_cast<RoastVorlack*>(food.get())->restTimer;
        };
        velX() = 1;
        // Drops the random throw, so the food falls from rest, 20 pixels above the ground line.
        velY() = 0;
        int bounces = 0, updates = 0;
        while (restTimer() == 0 && updates < 1000) {
            // Kept from before the update, because the move and the ground test use the old
            // velocity; gravity is added only afterwards, and only above the line.
            double vy = velY(), y = food->y;
            food->update();
            ++updates;
            if (y + vy > 460) {
                if (std::fabs(vy) >= 0.5) {
                    // The absolute value makes the result point upward even if the food is already
                    // rising but still below the line: from 463 at -2 it reaches 461 and goes on
                    // at -1. Gravity is not added in a bouncing update.
                    EXPECT_DOUBLE_EQ(velY(), -std::fabs(vy) * 0.5);
                    ++bounces;
                }
            } else {
                EXPECT_DOUBLE_EQ(velY(), vy + kind.gravity);
            }
        }
        EXPECT_GT(bounces, 1);
        EXPECT_EQ(velX(), 0);
        EXPECT_EQ(velY(), 0);
        int rest = restTimer();
        EXPECT_GE(rest, 10);
        EXPECT_LE(rest, 59);
        double restingY = food->y;
        EXPECT_GT(restingY, 460) << "the ground test does not move food back up";
        // With a rest of 10, nine updates leave the food in place and the tenth removes it.
        for (int i = 1; i < rest; ++i) {
            food->update();
            ASSERT_FALSE(food->bDead) << "after " << i << " of " << rest << " resting updates";
        }
        food->update();
        EXPECT_TRUE(food->bDead);
        EXPECT_EQ(food->y, restingY);
    }
}

TEST_F(PickupMotion, ALegStopsTurningWhenItComesToRest) {
    VorlackLeg leg(300, 470);
    leg.velX = 0;
    // 470 + 0.25 is below the ground line and 0.25 is less than half a pixel, so this update
    // begins the rest. The spin is cleared before it can turn the leg, which keeps the angle at
    // 6.2.
    leg.velY = 0.25;
    leg.spinAngle = 6.2;
    leg.spinRate = 0.2;
    leg.update();
    EXPECT_EQ(leg.spinRate, 0);
    EXPECT_DOUBLE_EQ(leg.spinAngle, 6.2);
    // Puts the leg back in the air with a spin, so that 6.2 + 0.2 passes a full turn and has to
    // wrap to about 0.117.
    leg.spinRate = 0.2;
    leg.velY = -5;
    leg.y = 300;
    leg.update();
    EXPECT_NEAR(leg.spinAngle, 6.4 - TWO_PI, 1e-12) << "brought back into [0, 2 pi)";
    EXPECT_EQ(leg.pSurface, SurfaceChain::getSurfByAngle(leg.spinAngle, legChain.get()));
}

TEST_F(PickupMotion, ACoinVanishesOnTheGroundOnceItsBounceIsSpent) {
    Coin coin(300, 459);
    coin.velX = 0;
    coin.velY = 4;
    coin.update(); // 463: bounces
    EXPECT_DOUBLE_EQ(coin.velY, -2);
    coin.y = 461;
    // Less than half a pixel per update below the line ends the coin at once, where food would
    // begin its rest.
    coin.velY = 0.4;
    coin.update(); // 461.4, bounce spent
    EXPECT_TRUE(coin.bDead);
}

TEST_F(PickupMotion, ACoinTurnsAtTheSideEdges) {
    Coin left(2, 100);
    left.velX = -3;
    left.velY = 0;
    // 2 - 3 = -1 is past the left edge. Only the velocity turns; x stays at -1 until the next
    // update brings it back. On the right, 638 + 3 = 641 does the same.
    left.update();
    EXPECT_EQ(left.velX, 3);
    EXPECT_EQ(left.x, -1);
    Coin right(638, 100);
    right.velX = 3;
    right.velY = 0;
    right.update();
    EXPECT_EQ(right.velX, -3);
    Coin inside(320, 100);
    inside.velX = -3;
    inside.update();
    EXPECT_EQ(inside.velX, -3);
}

TEST_F(PickupMotion, AtomsAndGiftBoxesFallUntilBelowRow500) {
    Atom atom(100, 480, false);
    // Replaces the random speed by the highest of its range, and the box's by the lowest, so that
    // the counts below are fixed.
    atom.fallSpeed = 6;
    GiftBox box(100, 480, 0);
    box.fallSpeed = 2;
    int atomUpdates = 0, boxUpdates = 0;
    while (!atom.bDead && atomUpdates < 100) {
        atom.update();
        ++atomUpdates;
    }
    while (!box.bDead && boxUpdates < 100) {
        box.update();
        ++boxUpdates;
    }
    EXPECT_EQ(atomUpdates, 4); // 486, 492, 498, 504
    EXPECT_EQ(boxUpdates, 11); // 500 is still in, 502 is out
    EXPECT_EQ(atom.x, 100);
}

} // namespace
