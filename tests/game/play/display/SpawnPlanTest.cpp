// The spawn plan on a play context that is not started: what every wave of
// the game brings, where the formations start, and the bonus wave's refusal.
#include "game/enemies/display/VorlackWorld.h"

#include "game/core/PathNode.h"
#include "game/effects/TimedLabel.h"
#include "game/enemies/Asteroid.h"
#include "game/enemies/BigEgg.h"
#include "game/enemies/FlyingSaucer.h"
#include "game/enemies/MotherEgg.h"
#include "game/enemies/Vorlack360.h"
#include "game/enemies/VorlackAngry.h"
#include "game/enemies/VorlackBoss.h"
#include "game/enemies/VorlackFormation.h"
#include "game/enemies/VorlackPath.h"
#include "game/enemies/VorlackSarge.h"
#include "game/enemies/VorlackUmbrella.h"
#include "game/play/SpawnPlan.h"

#include <algorithm>
#include <array>
#include <typeinfo>
#include <vector>

using namespace gametest;

namespace {

// Enemies of each class, by exact class.
using Census = std::array<int, 11>;

// One row of the plan: the wave is picked by system and stage, both counted from 0, and the census
// is what the enemy list must hold right after the spawn.
struct WaveCase {
    int system;
    int stage;
    Census census; // path, formation, umbrella, 360, big egg, angry, sergeant, boss, rock, saucer, mother egg
};

// Eleven systems of ten stages. Outside system 5, stage 0 brings system + 1 path flyers, stages 1
// and 2 a formation of 40, stage 7 a single rock and stage 8 the saucer; the other stages differ
// by system. System 5 brings 40 rocks in every stage.
const WaveCase WAVES[] = {
    {0, 0, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {0, 1, {0, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {0, 2, {0, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {0, 3, {0, 0, 0, 0, 0, 0, 0, 0, 20, 0, 0}},
    {0, 4, {0, 0, 21, 0, 0, 0, 0, 0, 0, 0, 0}},
    {0, 5, {0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0}},
    {0, 6, {0, 0, 24, 0, 0, 0, 0, 0, 0, 0, 0}},
    {0, 7, {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}},
    {0, 8, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}},
    {0, 9, {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}},
    {1, 0, {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {1, 1, {0, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {1, 2, {0, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {1, 3, {0, 0, 0, 0, 0, 0, 0, 0, 30, 0, 0}},
    {1, 4, {0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0}},
    {1, 5, {0, 0, 0, 18, 0, 0, 0, 0, 0, 0, 0}},
    {1, 6, {0, 0, 0, 30, 0, 0, 0, 0, 0, 0, 0}},
    {1, 7, {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}},
    {1, 8, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}},
    {1, 9, {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {2, 0, {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {2, 1, {0, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {2, 2, {0, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {2, 3, {0, 0, 0, 0, 0, 0, 0, 0, 24, 0, 0}},
    {2, 4, {0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0}},
    {2, 5, {0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0}},
    {2, 6, {0, 0, 0, 0, 20, 0, 0, 0, 0, 0, 0}},
    {2, 7, {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}},
    {2, 8, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}},
    {2, 9, {0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0}},
    {3, 0, {4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {3, 1, {0, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {3, 2, {0, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {3, 3, {0, 0, 0, 0, 0, 0, 0, 0, 20, 0, 0}},
    {3, 4, {0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0}},
    {3, 5, {0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0}},
    {3, 6, {0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0}},
    {3, 7, {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}},
    {3, 8, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}},
    {3, 9, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
    {4, 0, {5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {4, 1, {0, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {4, 2, {0, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {4, 3, {0, 0, 0, 0, 0, 0, 0, 0, 30, 0, 0}},
    {4, 4, {0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0}},
    {4, 5, {0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0}},
    {4, 6, {0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0}},
    {4, 7, {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}},
    {4, 8, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}},
    {4, 9, {0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0}},
    {5, 0, {0, 0, 0, 0, 0, 0, 0, 0, 40, 0, 0}},
    {5, 1, {0, 0, 0, 0, 0, 0, 0, 0, 40, 0, 0}},
    {5, 2, {0, 0, 0, 0, 0, 0, 0, 0, 40, 0, 0}},
    {5, 3, {0, 0, 0, 0, 0, 0, 0, 0, 40, 0, 0}},
    {5, 4, {0, 0, 0, 0, 0, 0, 0, 0, 40, 0, 0}},
    {5, 5, {0, 0, 0, 0, 0, 0, 0, 0, 40, 0, 0}},
    {5, 6, {0, 0, 0, 0, 0, 0, 0, 0, 40, 0, 0}},
    {5, 7, {0, 0, 0, 0, 0, 0, 0, 0, 40, 0, 0}},
    {5, 8, {0, 0, 0, 0, 0, 0, 0, 0, 40, 0, 0}},
    {5, 9, {0, 0, 0, 0, 0, 0, 0, 0, 40, 0, 0}},
    {6, 0, {7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {6, 1, {0, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {6, 2, {0, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {6, 3, {0, 0, 0, 0, 0, 0, 0, 0, 20, 0, 0}},
    {6, 4, {0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0}},
    {6, 5, {0, 0, 0, 21, 0, 0, 0, 0, 0, 0, 0}},
    {6, 6, {0, 0, 0, 35, 0, 0, 0, 0, 0, 0, 0}},
    {6, 7, {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}},
    {6, 8, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}},
    {6, 9, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
    {7, 0, {8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {7, 1, {0, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {7, 2, {0, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {7, 3, {0, 0, 0, 0, 0, 0, 0, 0, 30, 0, 0}},
    {7, 4, {0, 0, 0, 0, 0, 16, 0, 0, 0, 0, 0}},
    {7, 5, {0, 0, 0, 0, 0, 15, 0, 0, 0, 0, 0}},
    {7, 6, {0, 0, 0, 0, 0, 16, 0, 0, 0, 0, 0}},
    {7, 7, {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}},
    {7, 8, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}},
    {7, 9, {0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0}},
    {8, 0, {9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {8, 1, {0, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {8, 2, {0, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {8, 3, {0, 0, 0, 0, 0, 0, 0, 0, 24, 0, 0}},
    {8, 4, {0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0}},
    {8, 5, {0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0}},
    {8, 6, {0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0}},
    {8, 7, {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}},
    {8, 8, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}},
    {8, 9, {0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0}},
    {9, 0, {10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {9, 1, {0, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {9, 2, {0, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {9, 3, {0, 0, 0, 0, 0, 0, 0, 0, 20, 0, 0}},
    {9, 4, {0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0}},
    {9, 5, {0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0}},
    {9, 6, {0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0}},
    {9, 7, {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}},
    {9, 8, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}},
    {9, 9, {0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0}},
    {10, 0, {11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {10, 1, {0, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {10, 2, {0, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {10, 3, {0, 0, 0, 0, 0, 0, 0, 0, 30, 0, 0}},
    {10, 4, {0, 0, 21, 0, 0, 0, 0, 0, 0, 0, 0}},
    {10, 5, {0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0}},
    {10, 6, {0, 0, 24, 0, 0, 0, 0, 0, 0, 0, 0}},
    {10, 7, {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}},
    {10, 8, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}},
    {10, 9, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
};

// Counts a list by the exact class of its members. The order of kinds is the column order of the
// census, so a class added to one must be added at the same place in the other, and the array size
// with it. An object of a class not named here adds to no column.
Census censusOf(const ObjectList* list) {
    // type_info objects cannot be copied, so the table holds their addresses; the comparison below
    // goes through the pointers, because equal types need not share one address.
    const std::type_info* kinds[] = {&typeid(VorlackPath), &typeid(VorlackFormation), &typeid(VorlackUmbrella),
                                     &typeid(Vorlack360),  &typeid(BigEgg),          &typeid(VorlackAngry),
                                     &typeid(VorlackSarge), &typeid(VorlackBoss),     &typeid(Asteroid),
                                     &typeid(FlyingSaucer), &typeid(MotherEgg)};
    Census census{};
    for (BasicLink* link = list->first; link; link = link->next) {
        // typeid looks at the object's real class only through a reference or a dereferenced
        // pointer to a polymorphic type. A dynamic_cast would also accept derived classes and
        // could count one enemy in two columns.
        const QelBase& enemy = *static_cast<QelBase*>(link);
        for (int k = 0; k < static_cast<int>(census.size()); ++k)
            if (typeid(enemy) == *kinds[k])
                ++census[k];
    }
    return census;
}

} // namespace

TEST_F(VorlackWorld, EveryWaveSpawnsWhatThePlanSays) {
    // 11 systems times 10 stages; a row dropped from the table would otherwise just go untested.
    ASSERT_EQ(std::size(WAVES), 110u);
    for (const WaveCase& w : WAVES) {
        SCOPED_TRACE(testing::Message() << "system " << w.system << ", stage " << w.stage);
        // The census covers the whole list, so enemies of the wave before must be gone first.
        clearLists();
        setSystem(w.system, w.stage);
        // Through the director's spawn state.
        play->changeState(ContextGame::SPAWN, 0.0);
        EXPECT_EQ(censusOf(play->pEnemies), w.census);
        // Leaves the spawn state again, so the next round enters it afresh from state 0.
        play->changeState(0, 0.0);
    }
}

TEST_F(VorlackWorld, TheSameSeedSpawnsTheSameWave) {
    // Waves are numbered from 1 here: wave 53 becomes system 52 / 10 = 5 and stage 52 % 10 = 2.
    // The picks cover rocks, a saucer, a mother egg and several of the flying classes.
    for (int wave : {4, 8, 9, 15, 17, 26, 35, 40, 46, 53, 75, 85, 95}) {
        SCOPED_TRACE(testing::Message() << "wave " << wave);
        std::vector<std::pair<double, double>> runs[2];
        for (auto& run : runs) {
            clearLists();
            setSystem((wave - 1) / 10, (wave - 1) % 10);
            // Seeded right before the spawn, after the lists and the system are set, so both runs
            // start from the same point of the random sequence whatever the steps above may draw.
            qelSrand(VORLACK_SEED);
            SpawnPlan::spawn(*play);
            for (BasicLink* link = play->pEnemies->first; link; link = link->next) {
                auto* enemy = dynamic_cast<Enemy*>(static_cast<QelBase*>(link));
                run.emplace_back(enemy->SpriteObject::x, enemy->SpriteObject::y);
            }
        }
        // Two empty runs would compare equal and prove nothing. The positions are then compared
        // exactly and in list order, with no tolerance.
        EXPECT_FALSE(runs[0].empty());
        EXPECT_EQ(runs[0], runs[1]);
    }
}

TEST_F(VorlackWorld, FirstWavesDropARowAcrossTheField) {
    // System 10 has the longest first wave, eleven enemies, which is enough to see the colours
    // start over.
    setSystem(10, 0);
    SpawnPlan::spawn(*play);
    int i = 0;
    for (BasicLink* link = play->pEnemies->first; link; link = link->next, ++i) {
        auto* vorlack = dynamic_cast<VorlackPath*>(static_cast<QelBase*>(link));
        ASSERT_NE(vorlack, nullptr);
        // The row runs from x 53 to 583, inside the 640 px field, and waits 60 px above it. The
        // ninth enemy, i = 8, is back at colour 0.
        EXPECT_EQ(vorlack->SpriteObject::x, 53 * (i + 1));
        EXPECT_EQ(vorlack->SpriteObject::y, -60);
        EXPECT_EQ(vorlack->colour, i % 8);
        EXPECT_EQ(vorlack->eggRate, 250);
    }
    EXPECT_EQ(i, 11);
}

TEST_F(VorlackWorld, FormationsEnterByTheirSystemsPattern) {
    // One probed member of a formation and where it must start. Each pattern is sampled by one or
    // two members instead of all forty.
    struct Member {
        int system;
        int index; // row * 8 + column
        // Slots lie 60 px apart across and 40 px down: in system 2, member 39 is row 4, column 7,
        // so 50 + 7 * 60 = 470 and 60 + 4 * 40 = 220. In system 0, member 0 sits at the right end,
        // 470, while member 9 in row 1, column 1 sits at 110, counted from the left.
        double slotX, slotY, startX, startY, delay;
        // Whether the member must have a path node to fly by on its way in; without one, nodeX and
        // nodeY are not looked at and stay 0.
        bool bNode;
        double nodeX, nodeY;
    };
    const Member members[] = {
        {0, 0, 470, 60, 40, -50, 0.0, true, 40, 60},
        {0, 9, 110, 100, 600, -50, 1.2, true, 600, 100},
        {1, 0, 50, 60, -220, -50, 5.0, false, 0, 0},
        {1, 9, 410, 100, 500, -50, 4.15, false, 0, 0},
        {2, 0, 50, 60, -760, -540, 0.0, false, 0, 0},
        {2, 39, 470, 220, 920, -60, 0.0, false, 0, 0},
        {3, 0, 470, 60, 40, 530, 5.0, true, 40, 60},
        {4, 9, 110, 100, 690, 240, 1.2, true, 110, 240},
    };
    for (const Member& m : members) {
        SCOPED_TRACE(testing::Message() << "system " << m.system << ", member " << m.index);
        clearLists();
        setSystem(m.system, 1);
        SpawnPlan::spawn(*play);
        BasicLink* link = play->pEnemies->first;
        // Relies on the list keeping the formation's order, row by row, and on it being longer
        // than the index.
        for (int i = 0; i < m.index; ++i)
            link = link->next;
        auto& v = *dynamic_cast<VorlackFormation*>(static_cast<QelBase*>(link));
        EXPECT_EQ(v.slotX, m.slotX);
        EXPECT_EQ(v.slotY, m.slotY);
        EXPECT_EQ(v.SpriteObject::x, m.startX);
        EXPECT_EQ(v.SpriteObject::y, m.startY);
        // The class inherits an x from the sprite and another from the path mover, so each has to
        // be named by its base; both must begin at the same place.
        EXPECT_EQ(v.PathMover::x, m.startX);
        // The expected time is the delay plus a thousandth, also when the delay is 0. It is
        // compared with a tolerance because decimal sums such as 4.15 + 0.001 are not exact in
        // binary.
        EXPECT_NEAR(v.stateLeft, m.delay + 0.001, 1e-9);
        EXPECT_FALSE(v.bArcLength);
        // The column picks the colour among system + 1 of them: system 0 has only colour 0, and
        // member 39 of system 2 gets 7 % 3 = 1.
        EXPECT_EQ(v.colour, (m.index % 8) % (m.system + 1));
        auto* node = static_cast<PathNode*>(v.nodes.first);
        // An empty node list gives a null pointer, which the cast keeps null, so this checks
        // presence and absence alike.
        ASSERT_EQ(node != nullptr, m.bNode);
        if (node) {
            EXPECT_EQ(node->targetX, m.nodeX);
            EXPECT_EQ(node->targetY, m.nodeY);
        }
        if (m.system == 2) {
            // The swoop's first control point comes from the carried offset.
            EXPECT_EQ(v.ctrl2X, 0);
            EXPECT_EQ(v.ctrl2Y, 250);
        }
    }
}

TEST_F(VorlackWorld, ABombInTheSystemSpoilsTheBonusWave) {
    // Any of the three texts will do, so the test does not depend on which one is drawn.
    const std::string refusals[] = {text(StringId::NOBONUS1), text(StringId::NOBONUS2), text(StringId::NOBONUS3)};
    setSystem(2, 8);
    play->bBombUsedInSystem = true;
    SpawnPlan::spawn(*play);
    EXPECT_EQ(size(play->pEnemies), 0);
    EXPECT_NE(std::find(std::begin(refusals), std::end(refusals), play->pSubtitleLabel->text), std::end(refusals));
    // The label still holds the refusal; unless it is emptied here, the check after the second
    // spawn could not tell an old text from a new one.
    play->pSubtitleLabel->text.clear();
    play->bBombUsedInSystem = false;
    SpawnPlan::spawn(*play);
    EXPECT_EQ(play->pSubtitleLabel->text, "");
}

namespace {

// Pi and its fractions rounded to single precision and then widened. PI lies about 9e-8 above the
// double value, and even PI_3_4 is off by 6e-9, so constants of full precision would fail the
// checks below that allow only 1e-9.
constexpr double PI = 3.1415927410125732;
constexpr double PI_4 = 0.7853981852531433;
constexpr double PI_2 = 1.5707963705062866;
constexpr double PI_3_4 = 2.356194496154785;

// Keeps the list's order, which the shower test depends on, and leaves out whatever is not a rock.
// The pointers still belong to the list and are good only until it is cleared.
std::vector<Asteroid*> rocksOf(const ObjectList* list) {
    std::vector<Asteroid*> rocks;
    for (BasicLink* link = list->first; link; link = link->next)
        if (auto* rock = dynamic_cast<Asteroid*>(static_cast<QelBase*>(link)))
            rocks.push_back(rock);
    return rocks;
}

// The direction of flight in radians, independent of speed. y grows downwards, so PI_2 is straight
// down, smaller positive angles lean right and larger ones left.
double course(const Asteroid& rock) { return std::atan2(rock.velY, rock.velX); }

} // namespace

TEST_F(VorlackWorld, TheAsteroidBeltFliesAtTheScreenFromOneDirectionAbove) {
    for (bool bBomb : {false, true}) {
        SCOPED_TRACE(bBomb ? "after a bomb in the game" : "no bomb yet");
        // Stages 8 and 9 bring a saucer and a boss, sergeant or mother egg elsewhere; here they
        // must be belts like stage 0.
        for (int stage : {0, 8, 9}) {
            SCOPED_TRACE(testing::Message() << "stage " << stage);
            clearLists();
            setSystem(5, stage);
            play->bBombUsedInGame = bBomb;
            SpawnPlan::spawn(*play);
            std::vector<Asteroid*> rocks = rocksOf(play->pEnemies);
            ASSERT_EQ(rocks.size(), 40u);
            // The direction is random within 22.5 to 157.5 degrees, so the first rock tells which
            // one was drawn and the others are held to it.
            double heading = course(*rocks[0]);
            EXPECT_GE(heading, PI / 8 - 1e-6);
            EXPECT_LE(heading, 7 * PI / 8 + 1e-6);
            // The way back to where the rocks come from. With a heading of PI / 2, a is -PI / 2
            // and the shift is 1120 px straight up, so the rocks start between y -1120 and -640.
            double a = heading - PI;
            for (Asteroid* rock : rocks) {
                EXPECT_NEAR(course(*rock), heading, 1e-9);
                EXPECT_GE(rock->speed, 5.0);
                EXPECT_LT(rock->speed, 15.0);
                EXPECT_TRUE(rock->size == 4 || rock->size == 8);
                EXPECT_EQ(rock->asteroidType, 0);
                EXPECT_FALSE(rock->bBounce);
                EXPECT_EQ(rock->fragments, 0);
                // Within a field's size shifted 1120 px away along a.
                double fx = rock->SpriteObject::x - 1120 * std::cos(a);
                double fy = rock->SpriteObject::y - 1120 * std::sin(a);
                // Taking the shift off again must give a point of the 640 x 480 field; the small
                // slack below 0 absorbs rounding in the sine and cosine.
                EXPECT_GE(fx, -1e-6);
                EXPECT_LT(fx, 640);
                EXPECT_GE(fy, -1e-6);
                EXPECT_LT(fy, 480);
                EXPECT_EQ(rock->dropOdds[PICKUP_ATOM], bBomb ? 25 : 1);
            }
        }
    }
}

TEST_F(VorlackWorld, MeteorShowersFollowTheirSystemsPattern) {
    struct Row {
        int system;
        int small;
        int big;
        int type;
    };
    // The pattern repeats every three systems, so 6, 7 and 8 have the counts of 0, 1 and 2 but
    // rocks of type 1. Small and big add up to the 20, 30 and 24 of the wave table.
    const Row rows[] = {{0, 15, 5, 0}, {1, 30, 0, 0}, {2, 16, 8, 0}, {6, 15, 5, 1}, {7, 30, 0, 1}, {8, 16, 8, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "system " << row.system);
        clearLists();
        setSystem(row.system, 3);
        SpawnPlan::spawn(*play);
        std::vector<Asteroid*> rocks = rocksOf(play->pEnemies);
        int small = 0, big = 0;
        // The index is part of the check: the second and third patterns tell their rocks apart by
        // the order in which they were spawned.
        for (size_t i = 0; i < rocks.size(); ++i) {
            const Asteroid& rock = *rocks[i];
            SCOPED_TRACE(testing::Message() << "rock " << i);
            (rock.size == 4 ? small : big) += 1;
            EXPECT_EQ(rock.asteroidType, row.type);
            EXPECT_FALSE(rock.bBounce);
            double x = rock.SpriteObject::x, y = rock.SpriteObject::y;
            int s = row.system;
            switch (s % 3) {
            case 0: // from the upper right
                EXPECT_NEAR(course(rock), PI_3_4, 1e-9);
                EXPECT_GE(x, 640);
                EXPECT_LT(x, 1280);
                EXPECT_GE(y, -640);
                EXPECT_LT(y, -160);
                EXPECT_GE(rock.speed, rock.size == 4 ? 2.0 : 4.0);
                // The upper limit grows with the system: in system 6 small rocks stay below 2 + 6
                // + 5 = 13 and big ones below 4 + 6 + 8 = 18.
                EXPECT_LT(rock.speed, rock.size == 4 ? 2.0 + s + 5 : 4.0 + s + 8);
                break;
            case 1: // two downpours, the second far behind
                EXPECT_NEAR(course(rock), PI_2, 1e-9);
                // The first 15 rocks start within 300 px above the field, and rocks 15 to 29 the
                // same distance plus 1000.
                EXPECT_LE(y, i < 15 ? 0 : -1000);
                EXPECT_GT(y, i < 15 ? -300 : -1300);
                EXPECT_GE(rock.speed, 8.0);
                EXPECT_LT(rock.speed, 8.0 + s + 8);
                break;
            default: // rounds of a left, a right and a big rock
                // 24 rocks make eight rounds, hence 16 small and 8 big. A left rock flies straight
                // down or leans right, a right rock mirrors it, so neither leans towards its own
                // edge.
                if (i % 3 == 0) {
                    EXPECT_LT(x, 320);
                    EXPECT_LE(course(rock), PI_2 + 1e-9);
                    EXPECT_GE(course(rock), PI_4 - 1e-9);
                } else if (i % 3 == 1) {
                    EXPECT_GT(x, 320);
                    EXPECT_GE(course(rock), PI_2 - 1e-9);
                    EXPECT_LE(course(rock), PI_3_4 + 1e-9);
                } else {
                    EXPECT_EQ(rock.size, 8);
                    EXPECT_LE(y, -500);
                    EXPECT_GE(rock.speed, 8.0);
                }
                break;
            }
        }
        EXPECT_EQ(small, row.small);
        EXPECT_EQ(big, row.big);
    }
}

TEST_F(VorlackWorld, TheSeventhWaveBringsOneBouncingRockThatSplitsInThree) {
    struct Row {
        int system;
        int size;
        int type;
    };
    // Sizes grow with the system, and the type changes from 0 to 1 between systems 3 and 9, in
    // keeping with the showers, where system 6 already has type 1.
    const Row rows[] = {{0, 8, 0}, {3, 9, 0}, {9, 12, 1}, {10, 13, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "system " << row.system);
        clearLists();
        setSystem(row.system, 7);
        SpawnPlan::spawn(*play);
        std::vector<Asteroid*> rocks = rocksOf(play->pEnemies);
        // Stops the test here if the count is wrong, since rocks[0] of an empty vector must not be
        // read.
        ASSERT_EQ(rocks.size(), 1u);
        const Asteroid& rock = *rocks[0];
        EXPECT_EQ(rock.size, row.size);
        EXPECT_EQ(rock.asteroidType, row.type);
        EXPECT_TRUE(rock.bBounce);
        EXPECT_EQ(rock.fragments, 3);
        EXPECT_EQ(rock.sizeStep, 4);
        // Twice the single-precision pi, a full turn.
        EXPECT_DOUBLE_EQ(rock.spread, 6.2831854820251465);
        EXPECT_EQ(rock.speed, 6.0);
        EXPECT_EQ(rock.SpriteObject::y, -80);
        EXPECT_GE(rock.SpriteObject::x, 0);
        EXPECT_LT(rock.SpriteObject::x, 640);
        // Start column and course are random, so they are checked as ranges: anywhere across the
        // field, and within 45 degrees of straight down.
        EXPECT_GE(course(rock), PI_4 - 1e-9);
        EXPECT_LE(course(rock), PI_3_4 + 1e-9);
    }
}

TEST_F(VorlackWorld, TheBonusWaveSendsTheSaucerInFromTheLeft) {
    // System 5 cannot stand in this list, as its stage 8 is a belt of rocks.
    for (int system : {0, 4, 10}) {
        SCOPED_TRACE(testing::Message() << "system " << system);
        clearLists();
        setSystem(system, 8);
        SpawnPlan::spawn(*play);
        auto* saucer = firstOf<FlyingSaucer>(play->pEnemies);
        ASSERT_NE(saucer, nullptr);
        EXPECT_EQ(size(play->pEnemies), 1);
        // The saucer starts 50 px outside the left edge at a random height, and the empty subtitle
        // shows that the wave was not refused.
        EXPECT_EQ(saucer->SpriteObject::x, -50);
        EXPECT_GE(saucer->SpriteObject::y, 50);
        EXPECT_LT(saucer->SpriteObject::y, 150);
        EXPECT_EQ(play->pSubtitleLabel->text, "");
    }
}
