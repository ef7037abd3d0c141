// The vorlack kinds on a play context that is not started: their numbers by
// system, their paths, hits, deaths, eggs and shots.
#include "game/enemies/display/VorlackWorld.h"

#include "game/core/PathNode.h"
#include "game/effects/Explosion.h"
#include "game/effects/Feather.h"
#include "game/effects/Sky.h"
#include "game/effects/Smoke.h"
#include "game/enemies/Atom.h"
#include "game/enemies/BigEgg.h"
#include "game/enemies/Egg.h"
#include "game/enemies/GiftBox.h"
#include "game/enemies/PurpleZigzag.h"
#include "game/enemies/Vorlack360.h"
#include "game/enemies/VorlackAngry.h"
#include "game/enemies/VorlackBoss.h"
#include "game/enemies/VorlackFormation.h"
#include "game/enemies/VorlackLeg.h"
#include "game/enemies/VorlackPath.h"
#include "game/enemies/VorlackSarge.h"
#include "game/enemies/VorlackUmbrella.h"

#include <array>
#include <cmath>
#include <functional>
#include <memory>

using namespace gametest;

namespace {

// Builds vorlacks of several kinds against a play context that nothing else advances, then checks
// their public fields and the lists they fill. A test sets the system first, because the
// constructors read it for hit points, score and speed. It then moves an enemy with update() and
// tick(), or calls hit(), advance() or moverEvent() directly to reach one moment of its life.
// Eggs, shots, riders, smoke and legs land in the play context's lists, which are counted by type
// and cleared between phases. Random draws come from a seeded generator, so a failure repeats.
constexpr double HALF_PI = 1.5707963705062866;

// One row of the expected numbers. The enemy is held as a factory and not as an object, since it
// must be constructed after the row's system is set.
struct KindCase {
    const char* kind;
    int system;
    std::function<Enemy*()> make;
    int hitPoints;
    int score;
    double speed;
    int eggRate;
    std::array<int, PICKUP_KINDS> odds;
    std::array<int, PICKUP_KINDS> counts;
};

// The drop counts of kinds whose odds, where they have any, yield a single pickup at a time.
constexpr std::array<int, PICKUP_KINDS> ONE_EACH = {1, 1, 1, 1, 1};

} // namespace

// The rows pin formulas in the system s with integer division. A path vorlack of colour 7 in
// system 8 has 100 + 100 * 8 = 900 hit points, scores 1000 + 100 * 8 + 100 * 7 = 2500 and flies at
// 5 + 8 / 2 = 9. For the boss in system 7 it is 7500 + 7000 = 14500 hit points and a score of
// 50000 + 35000 = 85000.
TEST_F(VorlackWorld, EveryKindTakesItsNumbersFromTheSystem) {
    // The umbrella can stand here with an exact speed only in system 0, where its random range
    // shrinks to the single value 2. The big egg's speed is its third constructor argument.
    const KindCase cases[] = {
        {"formation", 0, [] { return new VorlackFormation(100, 60, 2, 0.0); }, 100, 1200, 10.0, 500, {60, 30, 30, 30, 1}, {1, 1, 1, 12, 1}},
        {"path", 0, [] { return new VorlackPath(100, 60, 3, 0.0); }, 100, 1300, 5.0, 500, {60, 30, 30, 30, 1}, {1, 1, 1, 12, 1}},
        {"angry", 0, [] { return new VorlackAngry(100, 60, 0, 0.0); }, 100, 1000, 5.0, 500, {60, 30, 30, 30, 1}, {1, 1, 1, 12, 1}},
        {"360", 0, [] { return new Vorlack360(100, 60, 0.0); }, 100, 1000, 5.0, 500, {60, 30, 30, 30, 1}, {1, 1, 1, 12, 1}},
        {"sergeant", 0, [] { return new VorlackSarge(100, -60); }, 5000, 25000, 5.0, 500, {9, 4, 0, 0, 1}, {1, 1, 1, 1, 10}},
        {"umbrella", 0, [] { return new VorlackUmbrella(100, -60); }, 100, 1000, 2.0, 500, {0, 0, 0, 1, 0}, ONE_EACH},
        {"boss", 0, [] { return new VorlackBoss(100); }, 7500, 50000, 5.0, 10, {6, 1, 0, 0, 0}, ONE_EACH},
        {"big egg", 0, [] { return new BigEgg(100, -60, 3); }, 100, 1000, 3.0, 500, {0, 0, 0, 0, 0}, ONE_EACH},
        {"formation", 8, [] { return new VorlackFormation(100, 60, 2, 0.0); }, 900, 2000, 10.0, 500, {44, 22, 22, 30, 1}, {1, 1, 1, 12, 1}},
        {"path", 8, [] { return new VorlackPath(100, 60, 7, 0.0); }, 900, 2500, 9.0, 500, {44, 22, 22, 30, 1}, {1, 1, 1, 12, 1}},
        {"angry", 8, [] { return new VorlackAngry(100, 60, 1, 0.0); }, 900, 1900, 9.0, 500, {44, 22, 22, 30, 1}, {1, 1, 1, 12, 1}},
        {"360", 8, [] { return new Vorlack360(100, 60, 0.0); }, 900, 1800, 5.0, 500, {44, 22, 22, 30, 1}, {1, 1, 1, 12, 1}},
        {"sergeant", 8, [] { return new VorlackSarge(100, -60); }, 13000, 41000, 9.0, 500, {5, 4, 0, 0, 1}, {1, 1, 1, 1, 10}},
        {"boss", 7, [] { return new VorlackBoss(100); }, 14500, 85000, 8.0, 10, {3, 1, 0, 0, 0}, ONE_EACH},
        {"big egg", 2, [] { return new BigEgg(100, -60, 4); }, 120, 1200, 4.0, 500, {0, 0, 0, 0, 0}, ONE_EACH},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " in system " << c.system);
        setSystem(c.system);
        // The enemy joins no list, so the test owns it and frees it before the next row is built.
        std::unique_ptr<Enemy> enemy(c.make());
        EXPECT_EQ(enemy->hitPoints, c.hitPoints);
        EXPECT_EQ(enemy->score, c.score);
        EXPECT_EQ(enemy->speed, c.speed);
        EXPECT_EQ(enemy->eggRate, c.eggRate);
        for (int k = 0; k < PICKUP_KINDS; ++k) {
            EXPECT_EQ(enemy->dropOdds[k], c.odds[k]) << "odds of kind " << k;
            EXPECT_EQ(enemy->dropCount[k], c.counts[k]) << "count of kind " << k;
        }
    }
    // An umbrella's fall speed is drawn from 2..s/2 + 2.
    setSystem(8);
    // In system 8 the upper bound is 8 / 2 + 2 = 6. Repeated draws give a value outside the range
    // a fair chance to show up.
    for (int i = 0; i < 50; ++i) {
        VorlackUmbrella umbrella(100, -60);
        EXPECT_GE(umbrella.speed, 2.0);
        EXPECT_LE(umbrella.speed, 6.0);
    }
}

// The damage equals the sergeant's full hit points in system 8, 5000 + 1000 * 8 = 13000, so one
// hit kills. Difficulty 0 pays 25000 + 2000 * 8 = 41000 and difficulty 1 pays three times that,
// 123000. The points go to the player named in the hit, though that player has not joined.
TEST_F(VorlackWorld, AKillScoresThreeTimesForVeterans) {
    setSystem(8);
    for (int difficulty : {0, 1}) {
        PlayerData& killer = *play->pPlayerData[1];
        killer.difficulty = difficulty;
        int before = killer.score;
        VorlackSarge sarge(320, -300);
        sarge.hit(13000, 1);
        EXPECT_TRUE(sarge.bDead);
        EXPECT_EQ(killer.score - before, difficulty ? 123000 : 41000);
    }
}

TEST_F(VorlackWorld, EggsComeAtTheEggRateOnlyOnScreen) {
    setSystem(3);
    // The long wait of 100 seconds pins the vorlack at its place: 500 steps of 0.04 s are just 20
    // seconds, so it cannot wander off the screen and spoil the count.
    VorlackPath path(320, 200, 0, 100.0);
    path.eggRate = 0; // never, and no division by zero
    step(path, 500);
    EXPECT_EQ(size(play->pEnemyShots), 0);
    // A rate of 1 lays an egg on each update, which turns the random laying into an exact count:
    // three steps, three eggs.
    path.eggRate = 1;
    step(path, 3);
    ASSERT_EQ(count<Egg>(play->pEnemyShots), 3);
    Egg* egg = firstOf<Egg>(play->pEnemyShots);
    // The cosine of that rounded angle is about -4e-8, so at a speed of up to 8 the sideways drift
    // stays near 3.5e-7, well inside the tolerance.
    EXPECT_NEAR(egg->velX, 0.0, 1e-5); // straight down, by the single-precision pi/2
    EXPECT_GE(egg->velY, 2.0);
    EXPECT_LE(egg->velY, 8.0); // r(s + 4) + 2
    clearLists();
    // The same certain rate at y -200 must give nothing. The lists were emptied just before, so a
    // size of zero speaks for this vorlack alone.
    VorlackPath above(320, -200, 0, 100.0);
    above.eggRate = 1;
    step(above, 10);
    EXPECT_EQ(size(play->pEnemyShots), 0);
}

// Follows the states WAITING, ENTERING and IN_FORMATION. The constructor's first two arguments are
// the slot, not the starting place, which setPosition() gives. Even with a delay of zero the state
// changes in tick(), never in the constructor or in update().
TEST_F(VorlackWorld, FormationEntersOnTheNextTickAndSettlesInItsSlot) {
    setSystem(4);
    VorlackFormation vorlack(200, 100, 1, 0.0);
    vorlack.setPosition(40, -50);
    EXPECT_EQ(vorlack.state, VorlackFormation::WAITING);
    vorlack.update();
    EXPECT_EQ(vorlack.PathMover::y, -50) << "waiting vorlacks do not move";
    vorlack.tick(0, STEP);
    EXPECT_EQ(vorlack.state, VorlackFormation::ENTERING);
    // The cap on the steps makes a vorlack that never arrives fail at the assertion below instead
    // of hanging the run.
    for (int i = 0; i < 500 && vorlack.state != VorlackFormation::IN_FORMATION; ++i)
        step(vorlack);
    ASSERT_EQ(vorlack.state, VorlackFormation::IN_FORMATION);
    // It enters at 10 and drops to the cruising speed of its system once settled: 5 + 4 / 2 = 7.
    EXPECT_EQ(vorlack.speed, 7.0);
    EXPECT_TRUE(vorlack.bArcLength);
    EXPECT_DOUBLE_EQ(vorlack.PathMover::x, 200 + play->sway.value);
    EXPECT_DOUBLE_EQ(vorlack.PathMover::y, 100);
    // The slot follows the sway while it rests.
    play->sway.value += 3;
    vorlack.update();
    EXPECT_DOUBLE_EQ(vorlack.PathMover::x, 200 + play->sway.value);
}

TEST_F(VorlackWorld, FormationDivesBySystemAtWhereTheShipWas) {
    // Gives a vorlack resting in its slot. It starts right on the slot, so the entry is short, and
    // the single tick moves it out of WAITING. The system must be set before it is made, since its
    // speed is taken from there.
    auto settled = [this](int system) {
        setSystem(system);
        auto vorlack = std::make_unique<VorlackFormation>(200, 100, 0, 0.0);
        vorlack->setPosition(200, 100);
        vorlack->tick(0, STEP);
        for (int i = 0; i < 200 && vorlack->state != VorlackFormation::IN_FORMATION; ++i)
            step(*vorlack);
        return vorlack;
    };
    // The ship joins before the calm case too, so that the lack of dives there comes from the
    // system and not from a missing target.
    joinAt(0, 300, 400);
    {
        auto calm = settled(0);
        bool bDived = false;
        for (int i = 0; i < 20000 && !bDived; ++i) {
            step(*calm);
            bDived = calm->state == VorlackFormation::DIVING;
        }
        EXPECT_FALSE(bDived) << "no dives in the first system";
    }
    {
        auto diver = settled(9);
        for (int i = 0; i < 20000 && diver->state != VorlackFormation::DIVING; ++i)
            step(*diver);
        ASSERT_EQ(diver->state, VorlackFormation::DIVING);
        // Aimed where the ship was as the dive began, rising first.
        PlayerShip& ship = *play->pPlayerData[0]->pShip;
        // The aim is noted and the ship then moved before advance() loads the segment. The end
        // point must still be the old place, which shows that the target is fixed on entering
        // DIVING and not when the path is read.
        double aimX = ship.x, aimY = ship.y;
        ship.x = 100;
        ship.y = 150;
        diver->advance();
        EXPECT_EQ(diver->endX, aimX);
        EXPECT_EQ(diver->endY, aimY);
        // Y grows downwards, so a negative first control point bends the start of the dive up. The
        // bend grows with the speed.
        EXPECT_EQ(diver->ctrl1Y, -25 * diver->speed);
        for (int i = 0; i < 500 && diver->state == VorlackFormation::DIVING; ++i)
            step(*diver);
        EXPECT_EQ(diver->state, VorlackFormation::RETURNING);
        for (int i = 0; i < 500 && diver->state == VorlackFormation::RETURNING; ++i)
            step(*diver);
        EXPECT_EQ(diver->state, VorlackFormation::IN_FORMATION);
    }
    // With nobody to dive at, it stays in formation.
    play->pPlayerData[0]->changeState(PlayerData::OUT, 0.0);
    auto alone = settled(9);
    // The dive is forced instead of awaited. The change of state itself finds no active player and
    // falls back at once, without a step in between.
    alone->changeState(VorlackFormation::DIVING, 0.0);
    EXPECT_EQ(alone->state, VorlackFormation::IN_FORMATION);
}

// script() gathers the leftmost and rightmost slots from the enemy list. Both vorlacks still have
// a wait of five seconds ahead, so it is their slots that count and not where they are.
TEST_F(VorlackWorld, FormationSlotsBoundTheSway) {
    setSystem(1);
    play->pEnemies->append(new VorlackFormation(40, 60, 0, 5.0));
    play->pEnemies->append(new VorlackFormation(600, 60, 1, 5.0));
    play->script();
    EXPECT_EQ(play->formationMinX, 40);
    EXPECT_EQ(play->formationMaxX, 600);
    for (int i = 0; i < 5; ++i) {
        play->script();
        EXPECT_EQ(play->sway.value, 0) << "slots at 40 and 600 leave the sway no room";
    }
}

// The wait is one second and 24 steps make 0.96 s, so the path has not begun when its x is
// checked.
TEST_F(VorlackWorld, WanderersPickRandomPointsYFirst) {
    setSystem(2);
    VorlackPath path(320, 100, 0, 1.0);
    for (int i = 0; i < 24; ++i)
        step(path);
    EXPECT_EQ(path.PathMover::x, 320) << "it waits its second";
    std::uint32_t seed = 99;
    qelSrand(seed);
    // These two draws must stay in this order, y in 10..309 and then x in 10..629. Seeding again
    // with the same value lets moverEvent() draw the same pair, and a swapped order would mix up
    // the coordinates.
    int y = qelRand() % 300 + 10;
    int x = qelRand() % 620 + 10;
    qelSrand(seed);
    path.setPosition(320, 100);
    // moverEvent() queues the random target and advance() makes it the current segment, which
    // fills endX and endY. Calling them directly skips the rest of the wait.
    path.moverEvent();
    path.advance();
    EXPECT_EQ(path.endX, x);
    EXPECT_EQ(path.endY, y);
}

// The first hit divides the egg rate by four, 500 / 4 = 125, and raises the speed from 5 + 7 / 2 =
// 8 to 13. Later hits leave both alone, yet each one still takes its damage from the 800 hit
// points and knocks the sprite up by 10 pixels.
TEST_F(VorlackWorld, AngryVorlackHoversUntilItsFirstHitOnly) {
    setSystem(7);
    VorlackAngry angry(0, 0, 3, 0.0);
    angry.setPosition(245, 60);
    angry.eggRate = 500;
    step(angry, 100);
    EXPECT_EQ(angry.PathMover::x, 245);
    EXPECT_EQ(angry.PathMover::y, 60);
    // The sprite has a position apart from the path's. The knock is read from the sprite's, with
    // no update between the hits that could place it anew.
    double y = angry.SpriteObject::y;
    angry.hit(10, 0);
    EXPECT_TRUE(angry.bAngry);
    EXPECT_EQ(angry.eggRate, 125);
    EXPECT_EQ(angry.speed, 13.0);
    EXPECT_EQ(angry.hitPoints, 790);
    EXPECT_EQ(angry.SpriteObject::y, y - 10);
    EXPECT_NE(angry.nodes.first, nullptr) << "it heads for a random target";
    angry.hit(10, 0);
    EXPECT_EQ(angry.eggRate, 125);
    EXPECT_EQ(angry.speed, 13.0);
    EXPECT_EQ(angry.SpriteObject::y, y - 20);
    EXPECT_EQ(angry.hitPoints, 780);
}

// Heading 0 is to the right. The cases cover a hover that keeps the last heading, a chase, a path
// that ends outside, and the early removal switched on by bExitOffscreen.
TEST_F(VorlackWorld, Vorlack360HeadingExitsAndChase) {
    setSystem(1);
    {
        // Flies right, then hovers with nobody to chase: it keeps facing right.
        Vorlack360 v(200, 200, 0.0);
        v.moveTo(300, 200, 0, 0, 0, 0, 0);
        for (int i = 0; i < 40; ++i)
            step(v);
        EXPECT_NEAR(v.heading, 0.0, 1e-9);
        EXPECT_FALSE(v.bDead);
    }
    {
        // A ship to chase: the next target lies within 25 px of it.
        joinAt(1, 400, 350);
        Vorlack360 v(200, 200, 0.0);
        step(v);
        v.advance();
        // The target is the ship's position plus -25..24 on each axis, so for a ship at 400, 350
        // it is 375..424 by 325..374.
        EXPECT_GE(v.endX, 375);
        EXPECT_LE(v.endX, 424);
        EXPECT_GE(v.endY, 325);
        EXPECT_LE(v.endY, 374);
    }
    {
        // A path ending off the screen removes it.
        Vorlack360 v(320, 400, 0.0);
        v.moveTo(320, 700, 0, 0, 0, 0, 0);
        for (int i = 0; i < 200 && !v.bDead; ++i)
            step(v);
        EXPECT_TRUE(v.bDead);
    }
    struct ExitCase {
        double x, y, toX, toY;
        bool bGone;
    };
    // Being outside is not enough for removal: from y 530 a move down to 560 removes the vorlack,
    // while a move up to 500 lets it come back in. The other rows repeat this for the left side
    // and test the outward way at the right and the top.
    const ExitCase exits[] = {
        {320, 530, 320, 560, true}, {320, 530, 320, 500, false}, {-50, 200, -80, 200, true},
        {-50, 200, -20, 200, false}, {690, 200, 720, 200, true}, {320, -50, 320, -80, true},
    };
    for (const ExitCase& e : exits) {
        SCOPED_TRACE(testing::Message() << e.x << "," << e.y << " to " << e.toX << "," << e.toY);
        Vorlack360 v(e.x, e.y, 0.0);
        v.bExitOffscreen = true;
        v.moveTo(e.toX, e.toY, 0, 0, 0, 0, 0);
        // The wait, the first step of the segment, then the test.
        step(v, 3);
        EXPECT_EQ(v.bDead, e.bGone);
    }
}

TEST_F(VorlackWorld, SergeantEntersHopsTremblesAndFiresAFan) {
    setSystem(2);
    VorlackSarge sarge(160, -60);
    EXPECT_EQ(sarge.state, VorlackSarge::ENTERING);
    for (int i = 0; i < 500 && sarge.state == VorlackSarge::ENTERING; ++i)
        step(sarge);
    ASSERT_EQ(sarge.state, VorlackSarge::HOPPING);
    EXPECT_EQ(sarge.PathMover::x, 160);
    EXPECT_EQ(sarge.PathMover::y, 100);
    sarge.advance();
    // The hop targets keep to 40..599 across and 40..279 down, so the sergeant stays in the upper
    // part of the field.
    EXPECT_GE(sarge.endX, 40);
    EXPECT_LE(sarge.endX, 599);
    EXPECT_GE(sarge.endY, 40);
    EXPECT_LE(sarge.endY, 279);
    for (int i = 0; i < 500 && sarge.state == VorlackSarge::HOPPING; ++i)
        step(sarge);
    ASSERT_EQ(sarge.state, VorlackSarge::TREMBLING);
    int trembled = 0;
    while (sarge.state == VorlackSarge::TREMBLING && trembled < 100) {
        step(sarge);
        ++trembled;
    }
    // With the tick of the update that began it, 50 ticks: two seconds.
    EXPECT_EQ(trembled, 49);
    EXPECT_EQ(sarge.state, VorlackSarge::HOPPING);
    // Eggs would land in this same list, so a size of three also shows that none was laid since it
    // entered.
    ASSERT_EQ(size(play->pEnemyShots), 3) << "a fan of three and no eggs";
    // Straight down, then 45 degrees to the left and to the right of it, in the order the shots
    // are appended. At speed 6 the outer two move about 4.24 pixels on each axis.
    const double headings[] = {HALF_PI, 2.356194496154785, 0.7853981852531433};
    int i = 0;
    for (BasicLink* link = play->pEnemyShots->first; link; link = link->next, ++i) {
        auto* shot = dynamic_cast<PurpleZigzag*>(static_cast<QelBase*>(link));
        ASSERT_NE(shot, nullptr);
        // The tolerance is tight enough to tell single from double precision angles: the rounded
        // pi/2 alone shifts velX by about 2.6e-7.
        EXPECT_NEAR(shot->velX, std::cos(headings[i]) * 6, 1e-9);
        EXPECT_NEAR(shot->velY, std::sin(headings[i]) * 6, 1e-9);
    }
}

TEST_F(VorlackWorld, UmbrellasAndBigEggsReleaseRidersOnlyOnScreen) {
    setSystem(4);
    // With the first kill already taken, no bonus joins the score, and the difference below is
    // exactly the carrier's own.
    play->bFirstKillPending = false;
    struct Case {
        bool bUmbrella;
        double y;
        int smoke;
        int riders;
    };
    // Off the screen neither carrier lets a rider out. The umbrella still leaves its smoke there,
    // while the big egg leaves nothing.
    const Case cases[] = {{true, 200, 1, 1}, {true, -200, 1, 0}, {false, 200, 1, 1}, {false, -200, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.bUmbrella ? "umbrella" : "big egg") << " at y " << c.y);
        clearLists();
        int before = play->pPlayerData[0]->score;
        std::unique_ptr<Enemy> enemy;
        if (c.bUmbrella)
            enemy = std::make_unique<VorlackUmbrella>(300, c.y);
        else
            enemy = std::make_unique<BigEgg>(300, c.y, 3);
        enemy->eggRate = 200;
        enemy->update();
        enemy->hit(1000, 0);
        EXPECT_TRUE(enemy->bDead);
        EXPECT_EQ(count<Smoke>(play->pFrontEffects), c.smoke);
        ASSERT_EQ(count<VorlackPath>(play->pEnemies), c.riders);
        EXPECT_EQ(play->pPlayerData[0]->score - before, enemy->score) << "it scores either way";
        if (c.riders) {
            auto* rider = firstOf<VorlackPath>(play->pEnemies);
            EXPECT_EQ(rider->eggRate, 100) << "half its carrier's";
            if (c.bUmbrella) {
                EXPECT_EQ(rider->colour, 4);
                // The rider starts 12 pixels below the umbrella's sprite.
                EXPECT_DOUBLE_EQ(rider->PathMover::y, enemy->SpriteObject::y + 12);
            } else {
                EXPECT_LT(rider->colour, 5);
            }
        }
    }
    // Below the field they are gone without a score.
    clearLists();
    int before = play->pPlayerData[0]->score;
    VorlackUmbrella umbrella(300, 515);
    BigEgg egg(300, 515, 6);
    for (int i = 0; i < 30; ++i) {
        umbrella.update();
        egg.update();
    }
    EXPECT_TRUE(umbrella.bDead);
    EXPECT_TRUE(egg.bDead);
    EXPECT_EQ(play->pPlayerData[0]->score, before);
}

// The boss differs from the smaller kinds: a hit pays 50 points even when it does no damage, and
// eggs are laid while it is still above the field.
TEST_F(VorlackWorld, BossPaysEveryHitLaysAboveTheFieldAndBurstsIntoLegs) {
    setSystem(1);
    play->bFirstKillPending = false;
    VorlackBoss boss(320);
    EXPECT_EQ(boss.SpriteObject::y, -100);
    ASSERT_NE(boss.nodes.first, nullptr) << "already heading for its first spot";
    for (int i = 0; i < 40; ++i) {
        // Rate and height are put back before each update, since the boss is already moving
        // towards its first spot. That keeps it at -100 for all 40 eggs.
        boss.eggRate = 1;
        boss.SpriteObject::y = -100;
        boss.PathMover::y = -100;
        boss.update();
    }
    EXPECT_EQ(count<Egg>(play->pEnemyShots), 40) << "it lays above the field too";
    for (int detail : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "detail level " << detail);
        game->gameData.detailLevel = detail;
        play->pFrontEffects->deleteChildren();
        int before = play->pPlayerData[1]->score;
        // Zero damage keeps the boss alive through both rounds. Two hits pay 2 * 50 = 100 at
        // either detail level, but a feather per hit appears just at level 1.
        boss.hit(0, 1);
        boss.hit(0, 1);
        EXPECT_EQ(play->pPlayerData[1]->score - before, 100);
        EXPECT_EQ(count<Feather>(play->pFrontEffects), detail ? 2 : 0);
    }
    // The eggs and feathers of the earlier phases go first, so the counts below hold nothing but
    // the debris of the death.
    clearLists();
    boss.setPosition(320, 200);
    boss.update();
    int before = play->pPlayerData[0]->score;
    boss.hit(boss.hitPoints, 0);
    EXPECT_TRUE(boss.bDead);
    EXPECT_EQ(play->pSky->shakeY, 22);
    EXPECT_EQ(count<VorlackLeg>(play->pPickups), 20);
    // The drop may be an atom or a gift box depending on the draw, so the two are summed and must
    // come to one.
    EXPECT_EQ(count<Atom>(play->pPickups) + count<GiftBox>(play->pPickups), 1) << "and its own drop";
    EXPECT_EQ(count<Smoke>(play->pFrontEffects), 6);
    EXPECT_EQ(count<Explosion>(play->pFrontEffects), 1);
    // The kill is worth 50000 + 5000 * 1 in system 1, and the fatal hit pays its own 50 on top.
    EXPECT_EQ(play->pPlayerData[0]->score - before, 55000 + 50);
}
