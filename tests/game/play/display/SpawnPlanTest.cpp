// The spawn plan on a play context that is not started: what every wave of
// the game brings, where the formations start, and the bonus wave's refusal.
#include "game/enemies/display/VorlackWorld.h"

#include "game/core/PathNode.h"
#include "game/effects/TimedLabel.h"
#include "game/enemies/BigEgg.h"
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
using Census = std::array<int, 8>;

struct WaveCase {
    int system;
    int stage;
    Census census; // path, formation, umbrella, 360, big egg, angry, sergeant, boss
};

const WaveCase WAVES[] = {
    {0, 0, {1, 0, 0, 0, 0, 0, 0, 0}},
    {0, 1, {0, 40, 0, 0, 0, 0, 0, 0}},
    {0, 2, {0, 40, 0, 0, 0, 0, 0, 0}},
    {0, 3, {0, 0, 0, 0, 0, 0, 0, 0}}, // meteor shower: not spawned yet
    {0, 4, {0, 0, 21, 0, 0, 0, 0, 0}},
    {0, 5, {0, 0, 16, 0, 0, 0, 0, 0}},
    {0, 6, {0, 0, 24, 0, 0, 0, 0, 0}},
    {0, 7, {0, 0, 0, 0, 0, 0, 0, 0}}, // bouncing rock: not spawned yet
    {0, 8, {0, 0, 0, 0, 0, 0, 0, 0}}, // saucer: not spawned yet
    {0, 9, {0, 0, 0, 0, 0, 0, 1, 0}},
    {1, 0, {2, 0, 0, 0, 0, 0, 0, 0}},
    {1, 1, {0, 40, 0, 0, 0, 0, 0, 0}},
    {1, 2, {0, 40, 0, 0, 0, 0, 0, 0}},
    {1, 3, {0, 0, 0, 0, 0, 0, 0, 0}}, // meteor shower: not spawned yet
    {1, 4, {0, 0, 0, 6, 0, 0, 0, 0}},
    {1, 5, {0, 0, 0, 18, 0, 0, 0, 0}},
    {1, 6, {0, 0, 0, 30, 0, 0, 0, 0}},
    {1, 7, {0, 0, 0, 0, 0, 0, 0, 0}}, // bouncing rock: not spawned yet
    {1, 8, {0, 0, 0, 0, 0, 0, 0, 0}}, // saucer: not spawned yet
    {1, 9, {0, 0, 0, 0, 0, 0, 0, 1}},
    {2, 0, {3, 0, 0, 0, 0, 0, 0, 0}},
    {2, 1, {0, 40, 0, 0, 0, 0, 0, 0}},
    {2, 2, {0, 40, 0, 0, 0, 0, 0, 0}},
    {2, 3, {0, 0, 0, 0, 0, 0, 0, 0}}, // meteor shower: not spawned yet
    {2, 4, {0, 0, 0, 0, 16, 0, 0, 0}},
    {2, 5, {0, 0, 0, 10, 0, 0, 0, 0}},
    {2, 6, {0, 0, 0, 0, 20, 0, 0, 0}},
    {2, 7, {0, 0, 0, 0, 0, 0, 0, 0}}, // bouncing rock: not spawned yet
    {2, 8, {0, 0, 0, 0, 0, 0, 0, 0}}, // saucer: not spawned yet
    {2, 9, {0, 0, 0, 0, 0, 0, 2, 0}},
    {3, 0, {4, 0, 0, 0, 0, 0, 0, 0}},
    {3, 1, {0, 40, 0, 0, 0, 0, 0, 0}},
    {3, 2, {0, 40, 0, 0, 0, 0, 0, 0}},
    {3, 3, {0, 0, 0, 0, 0, 0, 0, 0}}, // meteor shower: not spawned yet
    {3, 4, {0, 0, 0, 16, 0, 0, 0, 0}},
    {3, 5, {0, 0, 0, 16, 0, 0, 0, 0}},
    {3, 6, {0, 0, 0, 16, 0, 0, 0, 0}},
    {3, 7, {0, 0, 0, 0, 0, 0, 0, 0}}, // bouncing rock: not spawned yet
    {3, 8, {0, 0, 0, 0, 0, 0, 0, 0}}, // saucer: not spawned yet
    {3, 9, {0, 0, 0, 0, 0, 0, 0, 0}}, // mother egg: not spawned yet
    {4, 0, {5, 0, 0, 0, 0, 0, 0, 0}},
    {4, 1, {0, 40, 0, 0, 0, 0, 0, 0}},
    {4, 2, {0, 40, 0, 0, 0, 0, 0, 0}},
    {4, 3, {0, 0, 0, 0, 0, 0, 0, 0}}, // meteor shower: not spawned yet
    {4, 4, {0, 0, 0, 12, 0, 0, 0, 0}},
    {4, 5, {0, 0, 0, 16, 0, 0, 0, 0}},
    {4, 6, {0, 0, 0, 12, 0, 0, 0, 0}},
    {4, 7, {0, 0, 0, 0, 0, 0, 0, 0}}, // bouncing rock: not spawned yet
    {4, 8, {0, 0, 0, 0, 0, 0, 0, 0}}, // saucer: not spawned yet
    {4, 9, {0, 0, 0, 0, 0, 0, 3, 0}},
    {5, 0, {0, 0, 0, 0, 0, 0, 0, 0}}, // asteroid belt: not spawned yet
    {5, 1, {0, 0, 0, 0, 0, 0, 0, 0}}, // asteroid belt: not spawned yet
    {5, 2, {0, 0, 0, 0, 0, 0, 0, 0}}, // asteroid belt: not spawned yet
    {5, 3, {0, 0, 0, 0, 0, 0, 0, 0}}, // asteroid belt: not spawned yet
    {5, 4, {0, 0, 0, 0, 0, 0, 0, 0}}, // asteroid belt: not spawned yet
    {5, 5, {0, 0, 0, 0, 0, 0, 0, 0}}, // asteroid belt: not spawned yet
    {5, 6, {0, 0, 0, 0, 0, 0, 0, 0}}, // asteroid belt: not spawned yet
    {5, 7, {0, 0, 0, 0, 0, 0, 0, 0}}, // asteroid belt: not spawned yet
    {5, 8, {0, 0, 0, 0, 0, 0, 0, 0}}, // asteroid belt: not spawned yet
    {5, 9, {0, 0, 0, 0, 0, 0, 0, 0}}, // asteroid belt: not spawned yet
    {6, 0, {7, 0, 0, 0, 0, 0, 0, 0}},
    {6, 1, {0, 40, 0, 0, 0, 0, 0, 0}},
    {6, 2, {0, 40, 0, 0, 0, 0, 0, 0}},
    {6, 3, {0, 0, 0, 0, 0, 0, 0, 0}}, // meteor shower: not spawned yet
    {6, 4, {0, 0, 0, 7, 0, 0, 0, 0}},
    {6, 5, {0, 0, 0, 21, 0, 0, 0, 0}},
    {6, 6, {0, 0, 0, 35, 0, 0, 0, 0}},
    {6, 7, {0, 0, 0, 0, 0, 0, 0, 0}}, // bouncing rock: not spawned yet
    {6, 8, {0, 0, 0, 0, 0, 0, 0, 0}}, // saucer: not spawned yet
    {6, 9, {0, 0, 0, 0, 0, 0, 0, 0}}, // mother egg: not spawned yet
    {7, 0, {8, 0, 0, 0, 0, 0, 0, 0}},
    {7, 1, {0, 40, 0, 0, 0, 0, 0, 0}},
    {7, 2, {0, 40, 0, 0, 0, 0, 0, 0}},
    {7, 3, {0, 0, 0, 0, 0, 0, 0, 0}}, // meteor shower: not spawned yet
    {7, 4, {0, 0, 0, 0, 0, 16, 0, 0}},
    {7, 5, {0, 0, 0, 0, 0, 15, 0, 0}},
    {7, 6, {0, 0, 0, 0, 0, 16, 0, 0}},
    {7, 7, {0, 0, 0, 0, 0, 0, 0, 0}}, // bouncing rock: not spawned yet
    {7, 8, {0, 0, 0, 0, 0, 0, 0, 0}}, // saucer: not spawned yet
    {7, 9, {0, 0, 0, 0, 0, 0, 0, 2}},
    {8, 0, {9, 0, 0, 0, 0, 0, 0, 0}},
    {8, 1, {0, 40, 0, 0, 0, 0, 0, 0}},
    {8, 2, {0, 40, 0, 0, 0, 0, 0, 0}},
    {8, 3, {0, 0, 0, 0, 0, 0, 0, 0}}, // meteor shower: not spawned yet
    {8, 4, {0, 0, 0, 16, 0, 0, 0, 0}},
    {8, 5, {0, 0, 0, 16, 0, 0, 0, 0}},
    {8, 6, {0, 0, 0, 16, 0, 0, 0, 0}},
    {8, 7, {0, 0, 0, 0, 0, 0, 0, 0}}, // bouncing rock: not spawned yet
    {8, 8, {0, 0, 0, 0, 0, 0, 0, 0}}, // saucer: not spawned yet
    {8, 9, {0, 0, 0, 0, 0, 0, 4, 0}},
    {9, 0, {10, 0, 0, 0, 0, 0, 0, 0}},
    {9, 1, {0, 40, 0, 0, 0, 0, 0, 0}},
    {9, 2, {0, 40, 0, 0, 0, 0, 0, 0}},
    {9, 3, {0, 0, 0, 0, 0, 0, 0, 0}}, // meteor shower: not spawned yet
    {9, 4, {0, 0, 0, 12, 0, 0, 0, 0}},
    {9, 5, {0, 0, 0, 16, 0, 0, 0, 0}},
    {9, 6, {0, 0, 0, 12, 0, 0, 0, 0}},
    {9, 7, {0, 0, 0, 0, 0, 0, 0, 0}}, // bouncing rock: not spawned yet
    {9, 8, {0, 0, 0, 0, 0, 0, 0, 0}}, // saucer: not spawned yet
    {9, 9, {0, 0, 0, 0, 0, 0, 0, 3}},
    {10, 0, {11, 0, 0, 0, 0, 0, 0, 0}},
    {10, 1, {0, 40, 0, 0, 0, 0, 0, 0}},
    {10, 2, {0, 40, 0, 0, 0, 0, 0, 0}},
    {10, 3, {0, 0, 0, 0, 0, 0, 0, 0}}, // meteor shower: not spawned yet
    {10, 4, {0, 0, 21, 0, 0, 0, 0, 0}},
    {10, 5, {0, 0, 16, 0, 0, 0, 0, 0}},
    {10, 6, {0, 0, 24, 0, 0, 0, 0, 0}},
    {10, 7, {0, 0, 0, 0, 0, 0, 0, 0}}, // bouncing rock: not spawned yet
    {10, 8, {0, 0, 0, 0, 0, 0, 0, 0}}, // saucer: not spawned yet
    {10, 9, {0, 0, 0, 0, 0, 0, 0, 0}}, // mother egg: not spawned yet
};

Census censusOf(const ObjectList* list) {
    const std::type_info* kinds[] = {&typeid(VorlackPath), &typeid(VorlackFormation), &typeid(VorlackUmbrella),
                                     &typeid(Vorlack360),  &typeid(BigEgg),          &typeid(VorlackAngry),
                                     &typeid(VorlackSarge), &typeid(VorlackBoss)};
    Census census{};
    for (BasicLink* link = list->first; link; link = link->next) {
        const QelBase& enemy = *static_cast<QelBase*>(link);
        for (int k = 0; k < 8; ++k)
            if (typeid(enemy) == *kinds[k])
                ++census[k];
    }
    return census;
}

} // namespace

TEST_F(VorlackWorld, EveryWaveSpawnsWhatThePlanSays) {
    ASSERT_EQ(std::size(WAVES), 110u);
    for (const WaveCase& w : WAVES) {
        SCOPED_TRACE(testing::Message() << "system " << w.system << ", stage " << w.stage);
        clearLists();
        setSystem(w.system, w.stage);
        // Through the director's spawn state.
        play->changeState(ContextGame::SPAWN, 0.0);
        EXPECT_EQ(censusOf(play->pEnemies), w.census);
        play->changeState(0, 0.0);
    }
}

TEST_F(VorlackWorld, TheSameSeedSpawnsTheSameWave) {
    for (int wave : {15, 17, 26, 35, 46, 75, 85, 95}) {
        SCOPED_TRACE(testing::Message() << "wave " << wave);
        std::vector<std::pair<double, double>> runs[2];
        for (auto& run : runs) {
            clearLists();
            setSystem((wave - 1) / 10, (wave - 1) % 10);
            qelSrand(VORLACK_SEED);
            SpawnPlan::spawn(*play);
            for (BasicLink* link = play->pEnemies->first; link; link = link->next) {
                auto* enemy = dynamic_cast<Enemy*>(static_cast<QelBase*>(link));
                run.emplace_back(enemy->SpriteObject::x, enemy->SpriteObject::y);
            }
        }
        EXPECT_FALSE(runs[0].empty());
        EXPECT_EQ(runs[0], runs[1]);
    }
}

TEST_F(VorlackWorld, FirstWavesDropARowAcrossTheField) {
    setSystem(10, 0);
    SpawnPlan::spawn(*play);
    int i = 0;
    for (BasicLink* link = play->pEnemies->first; link; link = link->next, ++i) {
        auto* vorlack = dynamic_cast<VorlackPath*>(static_cast<QelBase*>(link));
        ASSERT_NE(vorlack, nullptr);
        EXPECT_EQ(vorlack->SpriteObject::x, 53 * (i + 1));
        EXPECT_EQ(vorlack->SpriteObject::y, -60);
        EXPECT_EQ(vorlack->colour, i % 8);
        EXPECT_EQ(vorlack->eggRate, 250);
    }
    EXPECT_EQ(i, 11);
}

TEST_F(VorlackWorld, FormationsEnterByTheirSystemsPattern) {
    struct Member {
        int system;
        int index; // row * 8 + column
        double slotX, slotY, startX, startY, delay;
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
        for (int i = 0; i < m.index; ++i)
            link = link->next;
        auto& v = *dynamic_cast<VorlackFormation*>(static_cast<QelBase*>(link));
        EXPECT_EQ(v.slotX, m.slotX);
        EXPECT_EQ(v.slotY, m.slotY);
        EXPECT_EQ(v.SpriteObject::x, m.startX);
        EXPECT_EQ(v.SpriteObject::y, m.startY);
        EXPECT_EQ(v.PathMover::x, m.startX);
        EXPECT_NEAR(v.stateLeft, m.delay + 0.001, 1e-9);
        EXPECT_FALSE(v.bArcLength);
        EXPECT_EQ(v.colour, (m.index % 8) % (m.system + 1));
        auto* node = static_cast<PathNode*>(v.nodes.first);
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
    const std::string refusals[] = {text(StringId::NOBONUS1), text(StringId::NOBONUS2), text(StringId::NOBONUS3)};
    setSystem(2, 8);
    play->bBombUsedInSystem = true;
    SpawnPlan::spawn(*play);
    EXPECT_EQ(size(play->pEnemies), 0);
    EXPECT_NE(std::find(std::begin(refusals), std::end(refusals), play->pSubtitleLabel->text), std::end(refusals));
    play->pSubtitleLabel->text.clear();
    play->bBombUsedInSystem = false;
    SpawnPlan::spawn(*play);
    EXPECT_EQ(play->pSubtitleLabel->text, "");
}
