// Enemies in a running game: blows through hit, immunity, death with its
// one kind of drop (skipping kinds already dropped in the wave), no drops
// off the screen, the killer's score (three times on veteran) and kill; the
// enemy shots' speeds and the egg's splat.
#include "game/enemies/display/RunningGame.h"

#include "engine/core/engine/Qel.h"
#include "engine/core/engine/QelRandom.h"
#include "game/core/SurfaceChain.h"
#include "game/enemies/Atom.h"
#include "game/enemies/Coin.h"
#include "game/enemies/Egg.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/GiftBox.h"
#include "game/enemies/PurpleZigzag.h"
#include "game/enemies/RoastVorlack.h"
#include "game/enemies/VorlackLeg.h"
#include "game/ships/PlayerShip.h"
#include "game/ships/ShotDefault.h"

#include <cmath>
#include <memory>

using namespace gametest;

namespace {

// Checks what happens to an enemy when it is hit, rammed, killed or moved, and how enemy shots fly
// and end. The fixture starts play with two players, so that a credit given to the wrong one
// shows. spawn() puts a plain enemy into the enemy list, which then owns it; tests strike it
// through hit(), hitByProjectile() or touchedByShip() and compare score, kills, pickups and the
// wave's drop flags. Damage, drops and scoring all follow from that one blow. Shots are mostly
// built on the stack and updated by hand.
constexpr std::uint32_t SEED = 12345;

// An enemy with a 40-pixel frame at (x, y).
class TestEnemy : public Enemy {
public:
    TestEnemy(double x, double y) {
        pSurface = gameGlobal()->bmp_vorlack[0]->getSurf(0);
        setPosition(x, y);
    }
};

class Enemies : public RunningGame {
protected:
    void SetUp() override {
        RunningGame::SetUp();
        // Set before startPlay(), since the game it starts takes its chains from these textures.
        textures["bmp_vorlack_0"] = [] { return solidTexture(8, 40, 40, 0xFFFF00FFu); };
        textures["bmp_egg"] = [] { return solidTexture(4, 16, 16, 0xFFFFFF00u); };
        startPlay();
        join(0);
        join(1);
    }
    TestEnemy* spawn(double x = 320, double y = 200) {
        auto* enemy = new TestEnemy(x, y);
        play->pEnemies->append(enemy);
        return enemy;
    }
};

TEST_F(Enemies, BlowsKillAtZeroHitPointsOnlyOnceAndNeverWhileInvulnerable) {
    struct Row {
        int hitPoints;
        bool bInvulnerable;
        int expectedHitPoints;
        bool bDies;
    };
    // Hit points are not held at 0: 100 less 2500 leaves -2400. Death comes at 0 or below, so 2501
    // survives with 1.
    const Row rows[] = {
        {2500, false, 0, true},   // the bomb's blow kills at exactly its size
        {100, false, -2400, true},
        {2501, false, 1, false},
        {100, true, 100, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.hitPoints);
        TestEnemy* enemy = spawn();
        enemy->hitPoints = r.hitPoints;
        enemy->bInvulnerable = r.bInvulnerable;
        // The score carries over from row to row, so only the difference is compared.
        int before = player(1).score;
        enemy->hit(2500, 1);
        EXPECT_EQ(enemy->hitPoints, r.expectedHitPoints);
        EXPECT_EQ(enemy->bDead, r.bDies);
        EXPECT_EQ(player(1).score - before, r.bDies ? 1000 : 0);
        // A second blow in the same update finds the enemy dead (or immune).
        if (r.bDies || r.bInvulnerable) {
            enemy->hit(2500, 1);
            // The score must not be paid twice and the hit points must not drop further, even when
            // several blows land in one update.
            EXPECT_EQ(player(1).score - before, r.bDies ? 1000 : 0);
            EXPECT_EQ(enemy->hitPoints, r.expectedHitPoints);
        }
    }
}

TEST_F(Enemies, ShotsRamsAndTheBombAllPassThroughImmunity) {
    TestEnemy* enemy = spawn();
    enemy->bInvulnerable = true;
    ShotDefault shot(0, 320, 200, -1.5707963705062866, 100);
    enemy->hitByProjectile(&shot);
    enemy->touchedByShip(player(0).pShip);
    enemy->hit(2500, 0);
    EXPECT_EQ(enemy->hitPoints, 100);
    EXPECT_FALSE(enemy->bDead);

    enemy->bInvulnerable = false;
    // The same shot again, so the only thing that has changed is the immunity.
    enemy->hitByProjectile(&shot);
    EXPECT_EQ(enemy->hitPoints, 100 - shot.power);
}

TEST_F(Enemies, ARamDeals500CreditedToTheShipsPlayer) {
    TestEnemy* enemy = spawn();
    // Exactly the damage of a ram, so anything weaker would leave the enemy alive.
    enemy->hitPoints = 500;
    int kills0 = player(0).killsThisWave, kills1 = player(1).killsThisWave;
    enemy->touchedByShip(player(1).pShip);
    EXPECT_TRUE(enemy->bDead);
    EXPECT_EQ(player(1).killsThisWave, kills1 + 1);
    EXPECT_EQ(player(0).killsThisWave, kills0);
}

TEST_F(Enemies, AVeteransKillsScoreThreeTimes) {
    // Difficulty 1 is veteran. It is set for player 0 only: the same 1250 points pay 3750 to
    // player 0 and 1250 to player 1, so the killer's own difficulty counts.
    player(0).difficulty = 1;
    int before0 = player(0).score, before1 = player(1).score;
    TestEnemy* enemy = spawn();
    enemy->score = 1250;
    enemy->hit(100, 0);
    EXPECT_EQ(player(0).score - before0, 3750);
    TestEnemy* other = spawn();
    other->score = 1250;
    other->hit(100, 1);
    EXPECT_EQ(player(1).score - before1, 1250) << "player 1 is a rookie";
}

// One kind at most per death, in the order atom, gift box, roast, coin,
// leg, skipping kinds already dropped in this wave; coins and legs never
// count as dropped.
TEST_F(Enemies, DeathDropsTheFirstKindNotYetDroppedThisWave) {
    struct Row {
        bool dropped[PICKUP_KINDS];
        int kind;
        bool droppedAfter[PICKUP_KINDS];
    };
    const Row rows[] = {
        {{false, false, false, false, false}, PICKUP_ATOM, {true, false, false, false, false}},
        {{true, false, false, false, false}, PICKUP_GIFTBOX, {true, true, false, false, false}},
        {{true, true, false, false, false}, PICKUP_ROAST, {true, true, true, false, false}},
        {{true, true, true, false, false}, PICKUP_COIN, {true, true, true, false, false}},
        {{true, true, true, true, false}, PICKUP_LEG, {true, true, true, true, false}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind);
        // Pickups of the previous row would otherwise be counted again.
        play->pPickups->deleteChildren();
        // Sets the wave's flags by hand, so each row begins as if those kinds had already dropped.
        std::copy(std::begin(r.dropped), std::end(r.dropped), play->bDroppedThisWave);
        TestEnemy* enemy = spawn(300, 220);
        for (int k = 0; k < PICKUP_KINDS; ++k) {
            // Odds of 1 in 1 always succeed, so the scan order and the flags alone decide the
            // kind. The count of 2 shows that the winning kind drops in full and the others not at
            // all.
            enemy->dropOdds[k] = 1;
            enemy->dropCount[k] = 2;
        }
        enemy->hit(100, 0);
        EXPECT_EQ(count(play->pPickups), 2);
        int expectedOfKind[PICKUP_KINDS] = {countOf<Atom>(play->pPickups), countOf<GiftBox>(play->pPickups),
                                            countOf<RoastVorlack>(play->pPickups), countOf<Coin>(play->pPickups),
                                            countOf<VorlackLeg>(play->pPickups)};
        EXPECT_EQ(expectedOfKind[r.kind], 2);
        for (int k = 0; k < PICKUP_KINDS; ++k)
            EXPECT_EQ(play->bDroppedThisWave[k], r.droppedAfter[k]) << "kind " << k;
        auto* first = static_cast<SpriteObject*>(play->pPickups->first);
        EXPECT_EQ(first->x, 300);
        EXPECT_EQ(first->y, 220);
    }
}

TEST_F(Enemies, TheDropScanDrawsOnlyForKindsItDoesNotSkip) {
    // Odds of 1 in 7 for the roast only: one draw decides, none is made for
    // the kinds with no odds or already dropped.
    play->bDroppedThisWave[PICKUP_ATOM] = true;
    TestEnemy* enemy = spawn();
    enemy->dropOdds[PICKUP_ATOM] = 1;
    enemy->dropOdds[PICKUP_ROAST] = 7;
    qelSrand(SEED);
    // Looks ahead at the two numbers the kill will meet, then seeds again so that it starts from
    // the first.
    int decisive = qelRand();
    int next = qelRand();
    qelSrand(SEED);
    enemy->hit(100, 0);
    EXPECT_EQ(countOf<RoastVorlack>(play->pPickups), decisive % 7 == 0 ? 1 : 0);
    // Checked only when nothing dropped, because a roast draws further numbers for its own throw.
    if (decisive % 7 != 0) {
        EXPECT_EQ(qelRand(), next) << "one draw only";
    }
}

TEST_F(Enemies, AnEnemyKilledOffTheScreenScoresButDropsNothing) {
    int before = player(0).score, kills = player(0).killsThisWave;
    // The 40-pixel frame at row -200 lies wholly above the screen.
    TestEnemy* enemy = spawn(320, -200);
    for (int k = 0; k < PICKUP_KINDS; ++k)
        enemy->dropOdds[k] = 1;
    enemy->hit(100, 0);
    EXPECT_TRUE(enemy->bDead);
    EXPECT_EQ(count(play->pPickups), 0);
    // A kill without a drop must leave the flag clear, so that a later enemy in the wave can still
    // drop the atom.
    EXPECT_FALSE(play->bDroppedThisWave[PICKUP_ATOM]);
    EXPECT_EQ(player(0).score - before, 1000);
    EXPECT_EQ(player(0).killsThisWave, kills + 1);
}

TEST_F(Enemies, UpdateEasesTheSpriteHalfwayToTheMover) {
    TestEnemy* enemy = spawn(100, 100);
    enemy->PathMover::x = 200;
    enemy->PathMover::y = 300;
    // The mover stands still at 200 and 300. The sprite covers half the remaining way each time: x
    // goes from 100 to 150 and then 175, y from 100 to 200.
    enemy->update();
    EXPECT_EQ(enemy->SpriteObject::x, 150);
    EXPECT_EQ(enemy->SpriteObject::y, 200);
    enemy->update();
    EXPECT_EQ(enemy->SpriteObject::x, 175);
}

// Player 0's difficulty sets the pace, whoever plays.
TEST_F(Enemies, VeteranShotsFlyFaster) {
    for (int difficulty : {0, 1}) {
        player(0).difficulty = difficulty;
        // Player 1 gets the opposite difficulty, so a shot that read the wrong player's setting
        // would have the wrong speed.
        player(1).difficulty = 1 - difficulty;
        Egg egg(320, 100, 0.0, 4.0);
        PurpleZigzag zigzag(320, 100, 1.5707963705062866, 4.0);
        // The veteran bonus is 2 for an egg and 3 for a zigzag: 4 becomes 6 and 7. The egg flies
        // along x and the zigzag down, so one component shows the whole speed.
        EXPECT_DOUBLE_EQ(egg.velX, 4.0 + 2 * difficulty);
        EXPECT_NEAR(egg.velY, 0, 1e-12);
        EXPECT_NEAR(zigzag.velX, 0, 1e-6);
        EXPECT_NEAR(zigzag.velY, 4.0 + 3 * difficulty, 1e-12);
        EXPECT_EQ(zigzag.pSurface, SurfaceChain::getSurfByAngle(1.5707963705062866, game->bmp_zigzagPurple));
    }
}

TEST_F(Enemies, AnEggSplatsBelowRow450AndVanishesAfterTheSplat) {
    SurfaceChain* chain = game->bmp_egg;
    // Player 0 is a rookie here, so the egg keeps its speed of 5 and the row counts below hold.
    auto* egg = new Egg(320, 440, 1.5707963705062866, 5.0);
    play->pEnemyShots->append(egg);
    egg->update(); // 445
    egg->update(); // 450: not yet below
    EXPECT_EQ(egg->pSurface, chain->getSurf(0));
    egg->update(); // 455: lands
    EXPECT_EQ(egg->pSurface, chain->getSurf(1));
    double landedY = egg->y;
    // Frames 1 and 2 for one update each, the last for 50: the egg is gone
    // at the end of its splat and never moves again.
    int updates = 0;
    while (!egg->bDead && updates < 200) {
        egg->update();
        ++updates;
        EXPECT_EQ(egg->y, landedY);
    }
    EXPECT_EQ(updates, 52);
}

TEST_F(Enemies, EnemyShotsVanishOffTheScreenAndFlyOnAfterHittingAShip) {
    Egg egg(320, 100, -1.5707963705062866, 20.0);
    PurpleZigzag zigzag(630, 100, 0.0, 20.0);
    // Touching a ship does not use up a shot; leaving the screen is what removes it.
    egg.touchedByShip(player(0).pShip);
    zigzag.touchedByShip(player(0).pShip);
    EXPECT_FALSE(egg.bDead);
    EXPECT_FALSE(zigzag.bDead);
    // Ten steps of 20 take the egg from row 100 to -100 and the zigzag from column 630 to 830,
    // well past the edges.
    for (int i = 0; i < 10; ++i) {
        egg.update();
        zigzag.update();
    }
    EXPECT_TRUE(egg.bDead);
    EXPECT_TRUE(zigzag.bDead);
}

} // namespace
