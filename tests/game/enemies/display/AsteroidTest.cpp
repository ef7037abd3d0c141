// Asteroids in a running game: the velocity, hit points, score and chain a
// rock is made with, leaving the field against bouncing inside it, the smoke
// trail by detail level, the fragments of a destroyed rock, and the
// decorative rocks the play context's script sends over the inner systems.
#include "game/enemies/display/RunningGame.h"

#include "engine/core/engine/QelRandom.h"
#include "game/core/SurfaceChain.h"
#include "game/effects/Explosion.h"
#include "game/effects/Smoke.h"
#include "game/enemies/Asteroid.h"

#include <memory>

#include <cmath>
#include <vector>

using namespace gametest;

namespace {

// Checks asteroids inside a running play context. The fixture registers plain textures, starts
// play with player 0 and seeds the generator; rock() then puts a rock with an exact speed into the
// enemy list. Tests call update(), hit() or die() on it and look at its fields, the enemy list and
// the two effect lists. The last test calls the play context's script directly and takes out the
// rocks it sends. Rocks in a list belong to it and go when its children are deleted.
constexpr std::uint32_t SEED = 2718;
// These are float values of pi widened to double. The cosine of HALF_PI is therefore about -4.4e-8
// and not 0, which is why velocities are compared with a tolerance.
constexpr double HALF_PI = 1.5707963705062866;
constexpr double PI = 3.1415927410125732;
constexpr double TWO_PI = 6.2831854820251465;

// Compares frames by address, so a rock may start on any frame of the chain.
bool inChain(Surface* surface, SurfaceChain* chain) {
    for (Surface* frame : chain->surfaces)
        if (frame == surface)
            return true;
    return false;
}

class Asteroids : public RunningGame {
protected:
    void SetUp() override {
        RunningGame::SetUp();
        // The textures have to be in place before startPlay() brings up the game that uses them.
        textures["bmp_asteroidBig"] = [] { return solidTexture(4, 48, 48, 0xFF808080u); };
        textures["bmp_asteroidSmall"] = [] { return solidTexture(4, 24, 24, 0xFF808080u); };
        textures["bmp_asteroidBigIce"] = [] { return solidTexture(4, 48, 48, 0xFFC0C0FFu); };
        textures["bmp_asteroidSmallIce"] = [] { return solidTexture(4, 24, 24, 0xFFC0C0FFu); };
        startPlay();
        join(0);
        // Seeded last, so that numbers drawn while starting or joining do not shift those of the
        // test.
        qelSrand(SEED);
    }
    Asteroid* rock(double x, double y, int size, double heading, double speed, int type = 0) {
        // The final 0.0 is the width of the random speed range, which makes the speed exactly the
        // one given.
        auto* made = new Asteroid(x, y, type, size, heading, speed, 0.0);
        play->pEnemies->append(made);
        return made;
    }
    std::vector<Asteroid*> rocks() {
        std::vector<Asteroid*> found;
        for (BasicLink* l = play->pEnemies->first; l; l = l->next)
            if (auto* a = dynamic_cast<Asteroid*>(static_cast<QelBase*>(l)); a && !a->bDead)
                found.push_back(a);
        return found;
    }
};

TEST_F(Asteroids, VelocityHitPointsScoreAndChainFollowTheArguments) {
    GlobalGame* g = gameGlobal();
    struct Row {
        int type;
        int size;
        double heading;
        double speed;
        double velX;
        double velY;
        int score;
        SurfaceChain* chain;
    };
    // Rows give type, size, heading and speed, then the expected velocity, score and chain. The
    // score is the whole part of the speed times 100, so 4.7 gives 400. Size 4 uses the small
    // chains, 8 and 12 the big ones, and type 1 the ice versions. A vertical speed under half a
    // pixel becomes 1: 3 * sin(0.1) is 0.3 and is raised, while 2 * 0.3 = 0.6 stays.
    const Row rows[] = {
        // Straight down keeps its speed; a fraction of a pixel is not scored.
        {0, 4, HALF_PI, 4.7, 0.0, 4.7, 400, g->bmp_asteroidSmall},
        // Nearly level rocks drift down 1 px per update, whichever way they go.
        {0, 8, 0.0, 3.0, 3.0, 1.0, 300, g->bmp_asteroidBig},
        {0, 8, PI, 3.0, -3.0, 1.0, 300, g->bmp_asteroidBig},
        {1, 4, 0.1, 3.0, 3.0 * std::cos(0.1), 1.0, 300, g->bmp_asteroidSmallIce},
        // Half a pixel or more keeps its own vertical speed, also upward.
        {1, 12, -HALF_PI, 6.0, 0.0, -6.0, 600, g->bmp_asteroidBigIce},
        {0, 4, std::asin(0.3), 2.0, 2.0 * std::cos(std::asin(0.3)), 0.6, 200, g->bmp_asteroidSmall},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "type " << row.type << " size " << row.size << " heading " << row.heading);
        Asteroid* a = rock(100, 50, row.size, row.heading, row.speed, row.type);
        EXPECT_NEAR(a->velX, row.velX, 1e-6);
        EXPECT_NEAR(a->velY, row.velY, 1e-6);
        EXPECT_EQ(a->hitPoints, row.size * 100);
        EXPECT_EQ(a->score, row.score);
        EXPECT_TRUE(inChain(a->pSurface, row.chain));
        // A rock has a sprite position and a mover position. One coordinate of each is checked, as
        // both must start at the given point.
        EXPECT_EQ(a->SpriteObject::x, 100);
        EXPECT_EQ(a->PathMover::y, 50);
    }
}

TEST_F(Asteroids, SpeedIsDrawnWithinItsRange) {
    for (int i = 0; i < 50; ++i) {
        Asteroid a(0, 0, 0, 4, HALF_PI, 5.0, 10.0);
        EXPECT_GE(a.speed, 5.0);
        EXPECT_LT(a.speed, 15.0);
        // The score follows the speed that was drawn, not the base speed: 7.9 gives 700.
        EXPECT_EQ(a.score, static_cast<int>(a.speed) * 100);
    }
}

TEST_F(Asteroids, ARockMovingOutIsRemovedPastTheMarginAndOneMovingInIsNot) {
    struct Row {
        double x;
        double y;
        double heading;
        bool bRemoved;
    };
    // The margin is 40 pixels around the 640 by 480 field, and the heading decides too: a rock
    // beyond it stays if it is coming in. The rows one pixel inside show that the position before
    // the step counts, since 519 + 3 = 522 is already past 520 and the rock survives.
    const Row rows[] = {
        {320, 521, HALF_PI, true},   {320, 519, HALF_PI, false},  {320, 521, -HALF_PI, false},
        {320, -41, -HALF_PI, true},  {320, -39, -HALF_PI, false}, {320, -41, HALF_PI, false},
        {-41, 240, PI - 0.3, true},  {-39, 240, PI - 0.3, false}, {-41, 240, 0.3, false},
        {681, 240, 0.3, true},       {679, 240, 0.3, false},      {681, 240, PI - 0.3, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "at " << row.x << ", " << row.y << " heading " << row.heading);
        Asteroid* a = rock(row.x, row.y, 4, row.heading, 3.0);
        a->update();
        EXPECT_EQ(a->bDead, row.bRemoved);
    }
}

TEST_F(Asteroids, ABouncingRockStaysInTheFieldAndIsNeverRemoved) {
    // Fast and steep, it meets every edge many times over.
    Asteroid* a = rock(100, -80, 8, 0.9, 13.0);
    a->bBounce = true;
    bool bLeft = false, bRight = false, bTop = false, bBottom = false;
    for (int i = 0; i < 3000; ++i) {
        a->update();
        ASSERT_FALSE(a->bDead) << "update " << i;
        double x = a->SpriteObject::x, y = a->SpriteObject::y;
        // The rock starts 80 rows above the field and falls about 10 per update, so the first
        // updates are left out. After that it may overshoot an edge by at most one step of 13, as
        // it turns only once it has crossed.
        if (i > 20) {
            ASSERT_GE(x, -13.0) << "update " << i;
            ASSERT_LE(x, 640 + 13.0) << "update " << i;
            ASSERT_GE(y, -13.0) << "update " << i;
            ASSERT_LE(y, 480 + 13.0) << "update " << i;
        }
        bLeft |= x < 0;
        bRight |= x > 640;
        bTop |= i > 20 && y < 0;
        bBottom |= y > 480;
    }
    EXPECT_TRUE(bLeft && bRight && bTop && bBottom);
    // A bounce flips the sign of a component and leaves its size, so the total speed is unchanged
    // after thousands of updates.
    EXPECT_NEAR(std::hypot(a->velX, a->velY), 13.0, 1e-9);
}

TEST_F(Asteroids, OnlyTheHighDetailLevelTrailsSmokeAndOnlyOnTheScreen) {
    struct Row {
        int detailLevel;
        double y;
        int puffs;
    };
    const Row rows[] = {{1, 200, 10}, {0, 200, 0}, {1, -300, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "detail " << row.detailLevel << " at y " << row.y);
        game->gameData.detailLevel = row.detailLevel;
        // Clears the puffs of the previous row, so that the count belongs to this rock alone.
        play->pBackEffects->deleteChildren();
        Asteroid* a = rock(320, row.y, 4, HALF_PI, 1.0);
        for (int i = 0; i < 10; ++i)
            a->update();
        // One puff per update, so ten updates leave ten. The rock at -300 sinks only to -290 and
        // never reaches the screen.
        EXPECT_EQ(countOf<Smoke>(play->pBackEffects), row.puffs);
        a->bDead = true;
    }
}

TEST_F(Asteroids, ADestroyedRockSplitsIntoFragmentsWhileTheyStayLargerThanNothing) {
    struct Row {
        int size;
        int sizeStep;
        int fragments;
        int made;
    };
    // A fragment's size is the parent's size less the step, and it has to stay above 0. So 8 - 4
    // gives three rocks of size 4 and 9 - 8 five of size 1, while 4 - 4 and 8 - 8 give none.
    const Row rows[] = {{8, 4, 3, 3}, {4, 4, 3, 0}, {8, 4, 0, 0}, {13, 4, 2, 2}, {9, 8, 5, 5}, {8, 8, 5, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "size " << row.size << " step " << row.sizeStep << " fragments "
                                        << row.fragments);
        play->pEnemies->deleteChildren();
        play->pFrontEffects->deleteChildren();
        Asteroid* a = rock(320, 200, row.size, 1.0, 8.0);
        a->bBounce = true;
        a->fragments = row.fragments;
        a->sizeStep = row.sizeStep;
        // A blow as large as the hit points is just enough to kill.
        a->hit(a->hitPoints, 0);
        ASSERT_TRUE(a->bDead);
        EXPECT_EQ(countOf<Explosion>(play->pFrontEffects), 1);
        std::vector<Asteroid*> made = rocks();
        ASSERT_EQ(static_cast<int>(made.size()), row.made);
        for (Asteroid* f : made) {
            EXPECT_EQ(f->size, row.size - row.sizeStep);
            EXPECT_EQ(f->hitPoints, (row.size - row.sizeStep) * 100);
            // Bouncing, fragment count and step are passed on, so a fragment can split again by
            // the same rule until the size runs out.
            EXPECT_TRUE(f->bBounce);
            EXPECT_EQ(f->fragments, row.fragments);
            EXPECT_EQ(f->sizeStep, row.sizeStep);
            EXPECT_EQ(f->SpriteObject::x, 320);
            EXPECT_EQ(f->SpriteObject::y, 200);
            // A fragment's speed varies by an eighth around the parent's, here from 7 up to but
            // not including 9.
            EXPECT_GE(f->speed, 0.875 * 8.0);
            EXPECT_LT(f->speed, 1.125 * 8.0);
        }
    }
}

TEST_F(Asteroids, FragmentsFlyWithinTheSpreadAroundTheParentsCourse) {
    struct Row {
        double heading;
        double spread;
    };
    // Courses near 0 and near pi, whose fragments wrap around 2 pi, and
    // the full circle.
    const Row rows[] = {{0.05, 0.4}, {-0.05, 0.4}, {PI - 0.1, 0.6}, {2.0, TWO_PI}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "heading " << row.heading << " spread " << row.spread);
        play->pEnemies->deleteChildren();
        for (int n = 0; n < 30; ++n) {
            Asteroid* a = rock(320, 200, 8, row.heading, 6.0);
            a->fragments = 3;
            a->spread = row.spread;
            // The course is read from the velocity, because levelling can turn it away from the
            // heading. At 0.05 and speed 6 the vertical speed of 0.3 becomes 1, and the course is
            // about 0.165.
            double course = std::atan2(a->velY, a->velX);
            a->die(0);
            for (Asteroid* f : rocks()) {
                if (f == a)
                    continue;
                double heading = std::atan2(f->velY, f->velX);
                if (f->velY == 1.0)
                    continue; // levelled off: its course no longer shows its heading
                ASSERT_NEAR(std::hypot(f->velX, f->velY), f->speed, 1e-9);
                // Brings the difference into the range from -pi to pi. Headings of 3.1 and -3.1
                // differ by 6.2 as numbers but by only about 0.083 as directions.
                double off = std::remainder(heading - course, TWO_PI);
                EXPECT_LE(std::fabs(off), row.spread / 2 + 1e-9);
                f->bDead = true;
            }
            // Deletes parent and fragments, so the next round's rocks() finds only its own.
            play->pEnemies->deleteChildren();
        }
    }
}

TEST_F(Asteroids, AKillScoresByItsSpeedAndLeavesAnExplosion) {
    // Size 4 has 400 hit points, so the blow of 400 kills it exactly, and the whole part of 7.9
    // scores 700.
    Asteroid* a = rock(320, 200, 4, HALF_PI, 7.9);
    a->hit(400, 0);
    EXPECT_TRUE(a->bDead);
    EXPECT_EQ(player(0).score, 700);
    EXPECT_EQ(countOf<Explosion>(play->pFrontEffects), 1);
}

TEST_F(Asteroids, FromSystemEightOnDecorativeRocksDriftInFrontOutOfTheShotsReach) {
    struct Row {
        int system;
        int chanceIn; // 0: never
    };
    // The odds per script call fit 100 / (system - 6) in whole numbers: 1 in 50, 33 and 25. Over
    // 2000 calls that means about 40, 60 and 80 rocks; the bounds of half and double leave room
    // for chance.
    const Row rows[] = {{0, 0}, {7, 0}, {8, 50}, {9, 33}, {10, 25}};
    constexpr int FRAMES = 2000;
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "system " << row.system);
        play->system = row.system;
        std::vector<std::unique_ptr<Asteroid>> made;
        for (int frame = 0; frame < FRAMES; ++frame) {
            play->script();
            // A rock the script sends comes last, after every update; taken
            // out, each is counted once.
            if (auto* a = dynamic_cast<Asteroid*>(static_cast<QelBase*>(play->pFrontEffects->last))) {
                // The rock must leave the list before the unique_ptr takes it, or both would
                // delete it.
                play->pFrontEffects->remove(a);
                made.emplace_back(a);
            }
        }
        // Shots look for targets among the enemies, so a decorative rock must never be put in that
        // list.
        EXPECT_EQ(play->pEnemies->first, nullptr);
        if (row.chanceIn == 0) {
            EXPECT_TRUE(made.empty());
            continue;
        }
        int expected = FRAMES / row.chanceIn;
        EXPECT_GT(static_cast<int>(made.size()), expected / 2);
        EXPECT_LT(static_cast<int>(made.size()), expected * 2);
        for (const auto& a : made) {
            EXPECT_EQ(a->asteroidType, 1);
            EXPECT_TRUE(a->size == 4 || a->size == 8);
            EXPECT_GT(a->SpriteObject::x, -640);
            EXPECT_LE(a->SpriteObject::x, 0);
            EXPECT_GE(a->SpriteObject::y, -640);
            EXPECT_LT(a->SpriteObject::y, -160);
            // Equal components mean a course of 45 degrees, down and to the right, from a start
            // above and left of the screen.
            EXPECT_NEAR(a->velX, a->velY, 1e-5);
            EXPECT_GE(a->speed, 4.0);
            EXPECT_LT(a->speed, 14.0);
        }
    }
}

} // namespace
