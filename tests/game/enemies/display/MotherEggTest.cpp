// The mother egg in a running game: its entry and hanging, the whole fight
// through six phases (hit points, atoms, frames, minions), the rings and
// aimed bursts by phase, leaving at its phase in systems 3 and 6, roaming
// in the last phase also when reached during the entry, and the end bonus.
#include "game/enemies/display/RunningGame.h"

#include "engine/core/engine/Qel.h"
#include "engine/core/engine/QelRandom.h"
#include "game/core/SurfaceChain.h"
#include "game/effects/Explosion.h"
#include "game/effects/Sky.h"
#include "game/effects/Smoke.h"
#include "game/enemies/Atom.h"
#include "game/enemies/MotherEgg.h"
#include "game/enemies/PurpleZigzag.h"
#include "game/enemies/VorlackPath.h"
#include "game/ships/PlayerShip.h"

#include <cmath>
#include <set>
#include <utility>
#include <vector>

using namespace gametest;

namespace {

constexpr std::uint32_t SEED = 31415;

// The tests drive the egg by hand: run() advances the frame counter and the egg, hit() and crack()
// move it through its phases, and minions() and shots() read what it has put into the game's
// lists. Minions and shots stand still unless a test updates them, so their starting values can be
// checked afterwards.
class MotherEggs : public RunningGame {
protected:
    void SetUp() override {
        RunningGame::SetUp();
        textures["bmp_motherEgg"] = [] { return solidTexture(7, 64, 64, 0xFFFFFFFFu); };
        startPlay();
        join(0);
        qelSrand(SEED);
    }
    // The system is set before the egg is constructed, so anything that depends on it sees the
    // right value from the start.
    MotherEgg* egg(int system) {
        play->system = system;
        auto* made = new MotherEgg();
        play->pEnemies->append(made);
        return made;
    }
    // Updates of the egg alone, one frame each.
    void run(MotherEgg* e, int updates) {
        // The counter rises before the update, so a test that wants frame 100 next must set 99.
        // The loop stops at the egg's death.
        for (int i = 0; i < updates && !e->bDead; ++i) {
            ++qel->frameCount;
            e->update();
        }
    }
    // Hits that take exactly its hit points until the phase rises.
    void crack(MotherEgg* e) {
        // The phase is noted first because the hit changes both it and the hit points.
        int phase = e->phase;
        e->hit(e->hitPoints, 0);
        // A failed ASSERT in a helper leaves just the helper; the calling test goes on.
        ASSERT_EQ(e->phase, phase + 1);
    }
    // Keeps the order of the list, so new minions follow the earlier ones and tests can pick out a
    // ring by its index.
    std::vector<VorlackPath*> minions() {
        std::vector<VorlackPath*> found;
        for (BasicLink* l = play->pEnemies->first; l; l = l->next)
            if (auto* v = dynamic_cast<VorlackPath*>(static_cast<QelBase*>(l)))
                found.push_back(v);
        return found;
    }
    // The newest shot comes last, which the aimed burst test relies on.
    std::vector<PurpleZigzag*> shots() {
        std::vector<PurpleZigzag*> found;
        for (BasicLink* l = play->pEnemyShots->first; l; l = l->next)
            if (auto* z = dynamic_cast<PurpleZigzag*>(static_cast<QelBase*>(l)))
                found.push_back(z);
        return found;
    }
};

TEST_F(MotherEggs, EntersFromAboveAtTwoPixelsAnUpdateAndHangsInTheMiddle) {
    MotherEgg* e = egg(10);
    EXPECT_EQ(e->state, MotherEgg::ENTERING);
    EXPECT_EQ(e->hitPoints, 10000);
    EXPECT_EQ(e->score, 250000);
    EXPECT_EQ(e->pSurface, gameGlobal()->bmp_motherEgg->getSurf(0));
    EXPECT_EQ(e->PathMover::y, -100);
    int updates = 0;
    while (e->state == MotherEgg::ENTERING && updates < 1000) {
        run(e, 1);
        ++updates;
        EXPECT_DOUBLE_EQ(e->PathMover::x, 320);
    }
    EXPECT_EQ(e->state, MotherEgg::IN_FIELD);
    // 300 px at about 2 px an update.
    EXPECT_NEAR(updates, 150, 15);
    // Another 500 updates without any hits show that hanging has no time limit of that length and
    // no drift.
    run(e, 500);
    EXPECT_FALSE(e->bDead);
    EXPECT_DOUBLE_EQ(e->PathMover::x, 320);
    EXPECT_DOUBLE_EQ(e->PathMover::y, 200);
    // The egg carries a path position and a sprite position; this checks that the drawn one has
    // followed the path.
    EXPECT_NEAR(e->SpriteObject::y, 200, 1e-6);
}

TEST_F(MotherEggs, AWholeFightInTheLastSystemTakes145000DamageThroughSixPhases) {
    MotherEgg* e = egg(10);
    // Lives and bombs are fixed here because they enter the end bonus: 2 * 25000 + 3 * 10000 =
    // 80000.
    player(0).lives = 2;
    player(0).bombs = 3;
    struct Phase {
        int hitPointsAfter;
        int minionsAdded;
    };
    // Reached by the hit that would have taken the last 100 hit points.
    const Phase phases[] = {{10000, 5}, {15000, 0}, {20000, 14}, {25000, 0}, {30000, 21}, {35000, 0}};
    int hits = 0;
    for (int p = 1; p <= 6; ++p) {
        SCOPED_TRACE(testing::Message() << "phase " << p);
        // Earlier minions stay in the list throughout the fight, so each phase is judged by the
        // increase.
        size_t minionsBefore = minions().size();
        while (e->phase < p) {
            ASSERT_FALSE(e->bDead);
            e->hit(100, 0);
            ++hits;
        }
        EXPECT_EQ(e->hitPoints, phases[p - 1].hitPointsAfter);
        EXPECT_EQ(e->pSurface, gameGlobal()->bmp_motherEgg->getSurf(p));
        EXPECT_EQ(countOf<Atom>(play->pPickups), p);
        EXPECT_EQ(minions().size() - minionsBefore, static_cast<size_t>(phases[p - 1].minionsAdded));
    }
    // Checked before the killing hit, so this explosion belongs to the phase changes and not to
    // the death.
    EXPECT_EQ(countOf<Explosion>(play->pFrontEffects), 1);
    // The whole fight needs 1450 hits; the limit of 2000 leaves room to report a wrong total
    // instead of hanging.
    while (!e->bDead && hits < 2000) {
        e->hit(100, 0);
        ++hits;
    }
    EXPECT_TRUE(e->bDead);
    // The first 10000 hit points plus the six refills, 10000 + 15000 + 20000 + 25000 + 30000 +
    // 35000, make 145000.
    EXPECT_EQ(hits * 100, 145000);
    // Each hit pays 100, so the sum is 145000 + 250000 + 80000 = 475000.
    EXPECT_EQ(player(0).score, hits * 100 + 250000 + 2 * 25000 + 3 * 10000);
    // The atoms are not capped, and the egg itself drops nothing.
    EXPECT_EQ(countOf<Atom>(play->pPickups), 6);
    // The unchecked cast relies on this fight leaving nothing but atoms among the pickups.
    for (BasicLink* l = play->pPickups->first; l; l = l->next)
        EXPECT_FALSE(static_cast<Atom*>(static_cast<QelBase*>(l))->bCapped);
}

TEST_F(MotherEggs, BeforeTheLastPhaseNoBlowKillsItAndEachRaisesThePhaseByOne) {
    MotherEgg* e = egg(10);
    for (int p = 1; p <= 5; ++p) {
        // Damage beyond the remaining hit points is not carried into the next phase, so one huge
        // blow cannot skip any.
        e->hit(1000000, 0);
        EXPECT_EQ(e->phase, p);
        EXPECT_FALSE(e->bDead);
        EXPECT_GT(e->hitPoints, 0);
    }
    // From phase 5 the same blow both raises the phase and kills. In contrast, crack() takes
    // exactly the remaining hit points and leaves the egg alive in phase 6.
    e->hit(1000000, 0);
    EXPECT_EQ(e->phase, 6);
    EXPECT_TRUE(e->bDead);
}

TEST_F(MotherEggs, MinionsComeInFromAboveToTheirSpotsAndStayThere) {
    MotherEgg* e = egg(4);
    crack(e); // phase 1: the inner ring
    std::vector<VorlackPath*> inner = minions();
    ASSERT_EQ(inner.size(), 5u);
    // This is a quarter of pi in single precision, about 2e-8 above the exact value. At a radius
    // of 400 the exact one would shift the expected x by several millionths, more than the 1e-9
    // allowed below.
    const double quarter = 0.7853981852531433;
    for (size_t k = 0; k < inner.size(); ++k) {
        double a = k * quarter;
        VorlackPath* v = inner[k];
        // Start positions use a radius of 400 and the final spots one of 100, at the same angle:
        // minion 0 starts at x 720 and settles at 420, while minion 2 comes straight down near x
        // 320.
        EXPECT_NEAR(v->SpriteObject::x, 400 * std::cos(a) + 320, 1e-9);
        EXPECT_EQ(v->SpriteObject::y, -60);
        // Integer division: 4 / 2 + 1 is 3, and 500 / 3 gives 166.
        EXPECT_EQ(v->eggRate, 500 / (4 / 2 + 1));
        EXPECT_GE(v->colour, 0);
        EXPECT_LT(v->colour, 5);
    }
    for (int i = 0; i < 600; ++i)
        for (VorlackPath* v : inner)
            v->update();
    for (size_t k = 0; k < inner.size(); ++k) {
        double a = k * quarter;
        EXPECT_NEAR(inner[k]->PathMover::x, 100 * std::cos(a) + 320, 1e-6) << "minion " << k;
        // The spots are centred on (320, 200), where the egg will hang, although this egg has not
        // been updated yet. With y growing downwards, the five angles from 0 to 180 degrees form
        // the lower half circle.
        EXPECT_NEAR(inner[k]->PathMover::y, 100 * std::sin(a) + 200, 1e-6) << "minion " << k;
    }
    crack(e);
    crack(e); // phase 3: the middle ring, then the inner ring
    std::vector<VorlackPath*> all = minions();
    // The five from phase 1 are still at the front of the list, so index 5 is the first new one.
    ASSERT_EQ(all.size(), 5u + 14u);
    EXPECT_NEAR(all[5]->SpriteObject::x, 720, 1e-9);
    // Index 13 is the ninth new minion, at 180 degrees and so at about x -80. The middle ring
    // therefore takes nine places, and the remaining five are the inner ring.
    EXPECT_NEAR(all[13]->SpriteObject::x, 400 * std::cos(3.1415927410125732) + 320, 1e-9);
    crack(e);
    crack(e); // phase 5: the outer arc first, from higher up
    all = minions();
    ASSERT_EQ(all.size(), 19u + 21u);
    for (size_t k = 0; k < 7; ++k)
        EXPECT_EQ(all[19 + k]->SpriteObject::y, -240) << "outer minion " << k;
}

TEST_F(MotherEggs, RingsGrowWithThePhaseAndFireOnEveryFiftiethFrame) {
    struct Row {
        int phase;
        int shots;
    };
    const Row rows[] = {{0, 4}, {1, 4}, {2, 8}, {3, 8}, {4, 16}};
    MotherEgg* e = egg(10);
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "phase " << row.phase);
        // Setting the phase directly leaves out the hits, and with them the atoms and minions of a
        // real phase change.
        e->phase = row.phase;
        play->pEnemyShots->deleteChildren();
        qel->frameCount = 99;
        run(e, 101); // frames 100 .. 200
        // Frames 100, 150 and 200 each fire a ring, so phase 2 leaves 3 * 8 = 24 shots.
        EXPECT_EQ(static_cast<int>(shots().size()), 3 * row.shots);
        play->pEnemyShots->deleteChildren();
        // A single update at frame 50 yields one ring, whose shots have not moved yet.
        qel->frameCount = 49;
        run(e, 1);
        std::vector<PurpleZigzag*> ring = shots();
        ASSERT_EQ(static_cast<int>(ring.size()), row.shots);
        // Evenly spaced at speed 5 around where the egg is.
        double sumX = 0, sumY = 0;
        for (PurpleZigzag* z : ring) {
            EXPECT_NEAR(std::hypot(z->velX, z->velY), 5.0, 1e-9);
            EXPECT_EQ(z->x, e->SpriteObject::x);
            sumX += z->velX;
            sumY += z->velY;
        }
        // Evenly spread directions of equal speed cancel out; a gap or a doubled direction would
        // leave a remainder.
        EXPECT_NEAR(sumX, 0, 1e-4);
        EXPECT_NEAR(sumY, 0, 1e-4);
    }
}

TEST_F(MotherEggs, TheLastPhasesFireAimedBurstsInTheFirstHalfOfEveryFiftyFrames) {
    struct Row {
        int phase;
        bool bPlayerActive;
        int shots;
    };
    // Shots fall on multiples of 4 in the first 25 frames of each 50: 100 to 124 gives seven, 152
    // to 172 gives six. The row without a player must stay last, because nothing brings the player
    // back.
    const Row rows[] = {{5, true, 13}, {6, true, 13}, {5, false, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "phase " << row.phase << (row.bPlayerActive ? " with" : " without")
                                        << " a player");
        play->pEnemies->deleteChildren();
        play->pEnemyShots->deleteChildren();
        if (!row.bPlayerActive)
            player(0).changeState(PlayerData::OUT, 0.0);
        MotherEgg* e = egg(10);
        e->phase = row.phase;
        PlayerShip* ship = player(0).pShip;
        // A fixed place for the ship gives the aim a known target, also for the checks made after
        // the update.
        ship->x = 100;
        ship->y = 400;
        std::set<int> firedAt;
        qel->frameCount = 99;
        for (int frame = 100; frame < 200; ++frame) {
            size_t before = shots().size();
            run(e, 1);
            std::vector<PurpleZigzag*> now = shots();
            if (now.size() == before)
                continue;
            // At most one shot a frame, so the last in the list is the one just fired.
            ASSERT_EQ(now.size(), before + 1);
            firedAt.insert(frame);
            PurpleZigzag* z = now.back();
            EXPECT_NEAR(std::hypot(z->velX, z->velY), 10.0, 1e-9);
            // The direction is measured from the shot's own position to the ship at (100, 400),
            // with both still where they were when it was fired.
            EXPECT_NEAR(std::atan2(z->velY, z->velX), std::atan2(400 - z->y, 100 - z->x), 1e-9);
        }
        EXPECT_EQ(static_cast<int>(firedAt.size()), row.shots);
        for (int frame : firedAt) {
            EXPECT_EQ(frame % 4, 0);
            EXPECT_LT(frame % 50, 25);
        }
    }
}

TEST_F(MotherEggs, InSystemsThreeAndSixItLeavesAtItsPhaseWithoutItsDeathBonus) {
    struct Row {
        int system;
        int leavesAtPhase; // 0: never
    };
    const Row rows[] = {{3, 2}, {6, 4}, {10, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "system " << row.system);
        play->pEnemies->deleteChildren();
        MotherEgg* e = egg(row.system);
        // The entry takes about 150 updates, so the egg is already hanging when the first phase
        // change comes.
        run(e, 200);
        while (e->state != MotherEgg::LEAVING && e->phase < 6) {
            crack(e);
            // Compared in both directions, so leaving too early fails as well as not leaving at
            // all.
            EXPECT_EQ(e->state == MotherEgg::LEAVING, e->phase == row.leavesAtPhase);
        }
        if (row.leavesAtPhase == 0) {
            EXPECT_EQ(e->phase, 6);
            EXPECT_FALSE(e->bInvulnerable);
            continue;
        }
        EXPECT_TRUE(e->bInvulnerable);
        int hitPoints = e->hitPoints;
        int score = player(0).score;
        // Every hit still pays 100 and does nothing else.
        for (int i = 0; i < 10; ++i)
            e->hit(2500, 0);
        EXPECT_EQ(e->hitPoints, hitPoints);
        EXPECT_EQ(e->phase, row.leavesAtPhase);
        // Ten hits pay 10 * 100, whatever damage they carry.
        EXPECT_EQ(player(0).score, score + 1000);
        int updates = 0;
        while (!e->bDead && updates < 1000) {
            run(e, 1);
            ++updates;
        }
        EXPECT_TRUE(e->bDead);
        EXPECT_NEAR(e->PathMover::x, 320, 1e-9);
        // It departs to the point above the field where it entered, and is marked dead there.
        EXPECT_NEAR(e->PathMover::y, -100, 1e-9);
        // The way out adds nothing to the score, and the sky does not shake as it does when the
        // egg is destroyed.
        EXPECT_EQ(player(0).score, score + 1000);
        EXPECT_EQ(play->pSky->shakeY, 0);
    }
}

TEST_F(MotherEggs, InTheLastPhaseItRoamsAlsoWhenThatPhaseCameDuringTheEntry) {
    for (bool bDuringEntry : {true, false}) {
        SCOPED_TRACE(bDuringEntry ? "last phase during the entry" : "last phase while hanging");
        play->pEnemies->deleteChildren();
        MotherEgg* e = egg(10);
        if (!bDuringEntry)
            run(e, 400);
        // No update runs between these phase changes, so in the first case the egg is still above
        // the field when phase 6 begins.
        for (int p = 0; p < 6; ++p)
            crack(e);
        // Long past the entry and any single path across the field.
        run(e, 1000);
        // Positions are reduced to whole pixels, so tiny movements do not count as new places.
        // More than 1000 different ones in 3000 updates rule out an egg that has stopped or
        // circles a small spot.
        std::set<std::pair<int, int>> visited;
        for (int i = 0; i < 3000; ++i) {
            run(e, 1);
            visited.insert({static_cast<int>(e->PathMover::x), static_cast<int>(e->PathMover::y)});
            ASSERT_GE(e->PathMover::x, 50 - 1e-6);
            ASSERT_LE(e->PathMover::x, 589 + 1e-6);
            ASSERT_GE(e->PathMover::y, 50 - 1e-6);
            ASSERT_LE(e->PathMover::y, 449 + 1e-6);
        }
        // Roaming has no state of its own; the egg remains in the field state.
        EXPECT_EQ(e->state, MotherEgg::IN_FIELD);
        EXPECT_GT(visited.size(), 1000u);
    }
}

TEST_F(MotherEggs, ItsDeathPaysTheEndBonusToActivePlayersWithoutCheats) {
    struct Row {
        const char* name;
        int difficulty;
        int secondState;
        bool bSecondCheats;
        int firstGain;
        int secondGain;
    };
    // The first gain is the kill, 100 for the hit and the player's own lives and bombs: 250000 +
    // 100 + 75000 + 10000 = 335100. On veteran the kill alone becomes 750000, for a total of
    // 835100. The second player gets 50000 + 40000 = 90000 without landing a hit, also while
    // respawning.
    const Row rows[] = {
        {"both playing", 0, PlayerData::PLAYING, false, 250000 + 100 + 3 * 25000 + 1 * 10000, 2 * 25000 + 4 * 10000},
        {"second cheats", 0, PlayerData::PLAYING, true, 250000 + 100 + 3 * 25000 + 1 * 10000, 0},
        {"second out", 0, PlayerData::OUT, false, 250000 + 100 + 3 * 25000 + 1 * 10000, 0},
        {"second not joined", 0, PlayerData::NOT_JOINED, false, 250000 + 100 + 3 * 25000 + 1 * 10000, 0},
        // Only the kill is tripled on veteran.
        {"veteran", 1, PlayerData::RESPAWNING, false, 750000 + 100 + 3 * 25000 + 1 * 10000, 2 * 25000 + 4 * 10000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        play->pEnemies->deleteChildren();
        play->pFrontEffects->deleteChildren();
        // Cleared so that the shake checked below comes from this row's death.
        play->pSky->shakeY = 0;
        player(1).changeState(row.secondState, 0.0, true);
        player(1).bCheats = row.bSecondCheats;
        player(0).difficulty = row.difficulty;
        // The two players hold different numbers of lives and bombs, so a bonus worked out from
        // the wrong player's stock would show.
        player(0).lives = 3;
        player(0).bombs = 1;
        player(1).lives = 2;
        player(1).bombs = 4;
        MotherEgg* e = egg(10);
        // Phase 6 with one hit point left goes straight to the kill, without the score and effects
        // of a whole fight.
        e->phase = 6;
        e->hitPoints = 1;
        // Far from the next extra life, whose popup would pay as well.
        player(0).score = player(1).score = 0;
        int first = 0, second = 0;
        e->hit(1, 0);
        ASSERT_TRUE(e->bDead);
        EXPECT_EQ(player(0).score - first, row.firstGain);
        EXPECT_EQ(player(1).score - second, row.secondGain);
        EXPECT_EQ(play->pSky->shakeY, 32);
        EXPECT_EQ(countOf<Smoke>(play->pFrontEffects), 5);
        EXPECT_EQ(countOf<Explosion>(play->pFrontEffects), 1);
    }
}

} // namespace
