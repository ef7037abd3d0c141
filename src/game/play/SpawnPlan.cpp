/*
 * Fills the running game's enemy list with one wave. The game's current system and stage select an
 * entry of a constant table, and that entry's kind selects a spawner from a second table. The
 * spawner creates its enemies, queues path segments for those that need them and appends them to
 * pEnemies; it keeps no state of its own between waves. Compile-time checks tie both tables to
 * their indices. The caller must have set system and stage to the new wave before it asks for the
 * spawn.
 */
#include "game/play/SpawnPlan.h"
#include "game/core/Angles.h"

#include "engine/core/engine/Qel.h"
#include "engine/core/engine/QelRandom.h"
#include "engine/core/storage/ErrorManager.h"
#include "game/core/GlobalGame.h"
#include "game/core/ObjectList.h"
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
#include "game/play/ContextGame.h"
#include "localisation/Language.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float TWO_PI_F = 6.2831854820251465f;
constexpr double AUTO = PATH_AUTO;

// The last two numbers are count and eggRate, but what count means depends on the spawner:
// GROUPS_360 counts groups, and fixed shapes such as formations (5 rows of 8), showers and the
// first umbrella wave do not read it. For those, changing the number here leaves the wave as it
// was; the shape itself has to change.
constexpr SpawnRow ROWS[SpawnPlan::SYSTEMS * SpawnPlan::STAGES] = {
    {0, 0, SpawnKind::PATH_ROW, 1, 125},
    {0, 1, SpawnKind::FORMATION, 40, 0},
    {0, 2, SpawnKind::FORMATION, 40, 0},
    {0, 3, SpawnKind::METEOR_SHOWER, 20, 0},
    {0, 4, SpawnKind::UMBRELLAS, 21, 300},
    {0, 5, SpawnKind::UMBRELLAS, 16, 200},
    {0, 6, SpawnKind::UMBRELLAS, 24, 300},
    {0, 7, SpawnKind::BOUNCING_ROCK, 1, 0},
    {0, 8, SpawnKind::BONUS_SAUCER, 1, 0},
    {0, 9, SpawnKind::SERGEANTS, 1, 0},
    {1, 0, SpawnKind::PATH_ROW, 2, 137},
    {1, 1, SpawnKind::FORMATION, 40, 0},
    {1, 2, SpawnKind::FORMATION, 40, 0},
    {1, 3, SpawnKind::METEOR_SHOWER, 30, 0},
    {1, 4, SpawnKind::GROUPS_360, 6, 200},
    {1, 5, SpawnKind::GROUPS_360, 6, 200},
    {1, 6, SpawnKind::GROUPS_360, 6, 200},
    {1, 7, SpawnKind::BOUNCING_ROCK, 1, 0},
    {1, 8, SpawnKind::BONUS_SAUCER, 1, 0},
    {1, 9, SpawnKind::BOSSES, 1, 0},
    {2, 0, SpawnKind::PATH_ROW, 3, 150},
    {2, 1, SpawnKind::FORMATION, 40, 0},
    {2, 2, SpawnKind::FORMATION, 40, 0},
    {2, 3, SpawnKind::METEOR_SHOWER, 24, 0},
    {2, 4, SpawnKind::BIG_EGGS, 16, 200},
    {2, 5, SpawnKind::ZIGZAG_360, 10, 125},
    {2, 6, SpawnKind::BIG_EGGS, 20, 125},
    {2, 7, SpawnKind::BOUNCING_ROCK, 1, 0},
    {2, 8, SpawnKind::BONUS_SAUCER, 1, 0},
    {2, 9, SpawnKind::SERGEANTS, 2, 0},
    {3, 0, SpawnKind::PATH_ROW, 4, 162},
    {3, 1, SpawnKind::FORMATION, 40, 0},
    {3, 2, SpawnKind::FORMATION, 40, 0},
    {3, 3, SpawnKind::METEOR_SHOWER, 20, 0},
    {3, 4, SpawnKind::CROSSING_360, 16, 100},
    {3, 5, SpawnKind::CROSSING_360, 16, 100},
    {3, 6, SpawnKind::CROSSING_360, 16, 100},
    {3, 7, SpawnKind::BOUNCING_ROCK, 1, 0},
    {3, 8, SpawnKind::BONUS_SAUCER, 1, 0},
    {3, 9, SpawnKind::MOTHER_EGG, 1, 0},
    {4, 0, SpawnKind::PATH_ROW, 5, 175},
    {4, 1, SpawnKind::FORMATION, 40, 0},
    {4, 2, SpawnKind::FORMATION, 40, 0},
    {4, 3, SpawnKind::METEOR_SHOWER, 30, 0},
    {4, 4, SpawnKind::TERMINATORS_360, 12, 100},
    {4, 5, SpawnKind::ZIGZAG_360, 16, 100},
    {4, 6, SpawnKind::TERMINATORS_360, 12, 100},
    {4, 7, SpawnKind::BOUNCING_ROCK, 1, 0},
    {4, 8, SpawnKind::BONUS_SAUCER, 1, 0},
    {4, 9, SpawnKind::SERGEANTS, 3, 0},
    {5, 0, SpawnKind::ASTEROID_BELT, 40, 0},
    {5, 1, SpawnKind::ASTEROID_BELT, 40, 0},
    {5, 2, SpawnKind::ASTEROID_BELT, 40, 0},
    {5, 3, SpawnKind::ASTEROID_BELT, 40, 0},
    {5, 4, SpawnKind::ASTEROID_BELT, 40, 0},
    {5, 5, SpawnKind::ASTEROID_BELT, 40, 0},
    {5, 6, SpawnKind::ASTEROID_BELT, 40, 0},
    {5, 7, SpawnKind::ASTEROID_BELT, 40, 0},
    {5, 8, SpawnKind::ASTEROID_BELT, 40, 0},
    {5, 9, SpawnKind::ASTEROID_BELT, 40, 0},
    {6, 0, SpawnKind::PATH_ROW, 7, 200},
    {6, 1, SpawnKind::FORMATION, 40, 0},
    {6, 2, SpawnKind::FORMATION, 40, 0},
    {6, 3, SpawnKind::METEOR_SHOWER, 20, 0},
    {6, 4, SpawnKind::GROUPS_360, 7, 200},
    {6, 5, SpawnKind::GROUPS_360, 7, 200},
    {6, 6, SpawnKind::GROUPS_360, 7, 200},
    {6, 7, SpawnKind::BOUNCING_ROCK, 1, 0},
    {6, 8, SpawnKind::BONUS_SAUCER, 1, 0},
    {6, 9, SpawnKind::MOTHER_EGG, 1, 0},
    {7, 0, SpawnKind::PATH_ROW, 8, 212},
    {7, 1, SpawnKind::FORMATION, 40, 0},
    {7, 2, SpawnKind::FORMATION, 40, 0},
    {7, 3, SpawnKind::METEOR_SHOWER, 30, 0},
    {7, 4, SpawnKind::ANGRY, 16, 200},
    {7, 5, SpawnKind::ANGRY, 15, 200},
    {7, 6, SpawnKind::ANGRY, 16, 200},
    {7, 7, SpawnKind::BOUNCING_ROCK, 1, 0},
    {7, 8, SpawnKind::BONUS_SAUCER, 1, 0},
    {7, 9, SpawnKind::BOSSES, 2, 0},
    {8, 0, SpawnKind::PATH_ROW, 9, 225},
    {8, 1, SpawnKind::FORMATION, 40, 0},
    {8, 2, SpawnKind::FORMATION, 40, 0},
    {8, 3, SpawnKind::METEOR_SHOWER, 24, 0},
    {8, 4, SpawnKind::CROSSING_360, 16, 100},
    {8, 5, SpawnKind::CROSSING_360, 16, 100},
    {8, 6, SpawnKind::CROSSING_360, 16, 100},
    {8, 7, SpawnKind::BOUNCING_ROCK, 1, 0},
    {8, 8, SpawnKind::BONUS_SAUCER, 1, 0},
    {8, 9, SpawnKind::SERGEANTS, 4, 0},
    {9, 0, SpawnKind::PATH_ROW, 10, 237},
    {9, 1, SpawnKind::FORMATION, 40, 0},
    {9, 2, SpawnKind::FORMATION, 40, 0},
    {9, 3, SpawnKind::METEOR_SHOWER, 20, 0},
    {9, 4, SpawnKind::TERMINATORS_360, 12, 100},
    {9, 5, SpawnKind::ZIGZAG_360, 16, 100},
    {9, 6, SpawnKind::TERMINATORS_360, 12, 100},
    {9, 7, SpawnKind::BOUNCING_ROCK, 1, 0},
    {9, 8, SpawnKind::BONUS_SAUCER, 1, 0},
    {9, 9, SpawnKind::BOSSES, 3, 0},
    {10, 0, SpawnKind::PATH_ROW, 11, 250},
    {10, 1, SpawnKind::FORMATION, 40, 0},
    {10, 2, SpawnKind::FORMATION, 40, 0},
    {10, 3, SpawnKind::METEOR_SHOWER, 30, 0},
    {10, 4, SpawnKind::UMBRELLAS, 21, 300},
    {10, 5, SpawnKind::UMBRELLAS, 16, 200},
    {10, 6, SpawnKind::UMBRELLAS, 24, 300},
    {10, 7, SpawnKind::BOUNCING_ROCK, 1, 0},
    {10, 8, SpawnKind::BONUS_SAUCER, 1, 0},
    {10, 9, SpawnKind::MOTHER_EGG, 1, 0},
};

double uniform() { return qelRand() / 32768.0; }

// Colours in use in a system.
int colours(int system) { return std::min(system + 1, GlobalGame::VORLACK_COLOURS); }

// One path segment of a table: target, first and second control offsets.
struct Segment {
    double x, y, c1x, c1y, c2x, c2y;
};

// ---- Wandering row -------------------------------------------------------

void spawnPathRow(ContextGame& game, const SpawnRow& row) {
    // The row's count is system + 1 in the table, so count + 1 equal gaps span the 640 px: system
    // 0 gets x 320, system 2 gets 160, 320 and 480.
    int step = 640 / (game.system + 2);
    for (int i = 0; i < row.count; ++i) {
        double x = (i + 1) * step;
        auto* vorlack = new VorlackPath(x, -60, i % GlobalGame::VORLACK_COLOURS, 0.0);
        vorlack->eggRate = row.eggRate;
        vorlack->moveTo(x, 50, AUTO, AUTO, 0, 0, 0);
        game.pEnemies->append(vorlack);
    }
}

// ---- Formations ----------------------------------------------------------

enum class FormationStart {
    SIDES,  // the row's side x and the pattern's y
    SPREAD, // above its slot, twice as far from the middle
    SWOOP,  // far out along the line from the middle through its slot
};
// An extra stop on the way in. START_X_TO_ROW keeps the start x and goes to the slot's row, so
// what remains to the slot is level; SLOT_X_AT_240 goes to the slot's column at y 240, so what
// remains is vertical.
enum class EntryNode { NONE, START_X_TO_ROW, SLOT_X_AT_240 };

// In system 0 even rows run from 470 down to 50 and odd rows from 50 up to 470: the same eight
// columns, filled from opposite ends, so column 0 changes sides from row to row. Delays follow the
// index, not the position: row 2, column 3 waits 0 + 1 * 2 + 0.2 * 3 = 2.6.
struct FormationPattern {
    // Slot x of column c: x0 + dx * c, for even and odd rows.
    int evenSlotX0, evenSlotDX, oddSlotX0, oddSlotDX;
    // Delay of row r, column c: row0 + rowStep * r + col * c.
    double delayRow0, delayRowStep, delayCol;
    FormationStart start;
    double evenStartX, oddStartX, startY;
    EntryNode node;
    // Carried-over control offset the entry takes as its first control point.
    bool bSwoopControl;
};

// By system mod 6 (5 is the asteroid belt's).
constexpr FormationPattern FORMATIONS[] = {
    {470, -60, 50, 60, 0, 1, 0.2, FormationStart::SIDES, 40, 600, -50, EntryNode::START_X_TO_ROW, false},
    {50, 60, 470, -60, 5, -1, 0.15, FormationStart::SPREAD, 0, 0, -50, EntryNode::NONE, false},
    {50, 60, 50, 60, 0, 0, 0.0, FormationStart::SWOOP, 0, 0, 0, EntryNode::NONE, true},
    {470, -60, 50, 60, 5, -1, 0.2, FormationStart::SIDES, 40, 600, 530, EntryNode::START_X_TO_ROW, false},
    {470, -60, 50, 60, 0, 1, 0.2, FormationStart::SIDES, -50, 690, 240, EntryNode::SLOT_X_AT_240, false},
};
constexpr int FORMATION_ROWS = 5;
constexpr int FORMATION_COLUMNS = 8;
constexpr double SWOOP_CONTROL_Y = 250;

void spawnFormation(ContextGame& game, const SpawnRow& row) {
    int s = game.system;
    // Five patterns serve the remainders 0 to 4; systems 6 to 10 reuse them. Remainder 5 has none,
    // so a FORMATION row in system 5 would stop here instead of reading past the array.
    QEL_ASSERT(s % 6 < static_cast<int>(std::size(FORMATIONS)), "SpawnPlan formation");
    const FormationPattern& p = FORMATIONS[s % 6];
    for (int r = 0; r < FORMATION_ROWS; ++r) {
        bool bEven = r % 2 == 0;
        double rowY = 60 + 40 * r;
        for (int c = 0; c < FORMATION_COLUMNS; ++c) {
            double slotX = bEven ? p.evenSlotX0 + p.evenSlotDX * c : p.oddSlotX0 + p.oddSlotDX * c;
            // With a negative row step the bottom row leaves first: system 1 gives row 0 a base of
            // 5 and row 4 a base of 1.
            double delay = p.delayRow0 + p.delayRowStep * r + p.delayCol * c;
            auto* vorlack = new VorlackFormation(slotX, rowY, c % colours(s), delay);
            if (row.eggRate > 0)
                vorlack->eggRate = row.eggRate;
            vorlack->bArcLength = false;
            double startX = bEven ? p.evenStartX : p.oddStartX, startY = p.startY;
            if (p.start == FormationStart::SPREAD) {
                // Same as 320 + 2 * (slotX - 320): slot 50 starts at -220 and slot 470 at 620.
                startX = 2 * slotX - 320;
            } else if (p.start == FormationStart::SWOOP) {
                startX = 320 + 4 * (slotX - 320);
                startY = 3 * (rowY - 240);
            }
            vorlack->setPosition(startX, startY);
            if (p.bSwoopControl) {
                vorlack->ctrl2X = 0;
                vorlack->ctrl2Y = SWOOP_CONTROL_Y;
            }
            if (p.node == EntryNode::START_X_TO_ROW)
                vorlack->moveTo(startX, rowY, AUTO, AUTO, AUTO, AUTO, 0);
            else if (p.node == EntryNode::SLOT_X_AT_240)
                vorlack->moveTo(slotX, 240, AUTO, AUTO, AUTO, AUTO, 0);
            game.pEnemies->append(vorlack);
        }
    }
}

// ---- Paratroopers --------------------------------------------------------

constexpr double ARC_BASES[] = {-120, -320, -520};
// Steps 1 to 7 of an eighth of pi leave out both ends of the half circle. The sine makes the
// middle point the lowest, at base + 100, so with base -120 it starts at y -20, nearest the
// screen.
constexpr int ARC_POINTS = 7;

void addUmbrella(ContextGame& game, const SpawnRow& row, double x, double y) {
    auto* umbrella = new VorlackUmbrella(x, y);
    umbrella->eggRate = row.eggRate;
    game.pEnemies->append(umbrella);
}

void spawnUmbrellas(ContextGame& game, const SpawnRow& row) {
    switch (row.stage) {
    case 4: // three arcs
        for (double base : ARC_BASES)
            for (int k = 1; k <= ARC_POINTS; ++k) {
                double p = k * EIGHTH_PI;
                addUmbrella(game, row, 320 + 300 * std::cos(p), base + 100 * std::sin(p));
            }
        break;
    case 5: // scattered
        for (int i = 0; i < row.count; ++i) {
            // Two statements fix the order of the draws, y before x; C++ does not fix the order in
            // which call arguments are evaluated. The ranges are y -499 to -20 and x 20 to 619.
            int y = -20 - qelRand() % 480;
            int x = qelRand() % 600 + 20;
            addUmbrella(game, row, x, y);
        }
        break;
    default: // a winding column
        for (int k = 0; k < row.count; ++k) {
            // Twelve umbrellas make one full swing: k 0 starts at x 590, k 6 at 50, k 12 at 590
            // again. Each is 40 px above the one before, so 24 of them form two windings.
            float angle = TWO_PI_F * static_cast<float>(k) / 12.0f;
            float swing = std::cos(angle);
            addUmbrella(game, row, 320 + 270 * static_cast<double>(swing), -20 - 40 * k);
        }
        break;
    }
}

// ---- Groups of Vorlack360 ------------------------------------------------

struct GroupMember {
    // Groups grow with the stage: 1 vorlack in stage 4, 3 in stage 5, 5 in stage 6. Six groups
    // therefore make 6, 18 or 30 enemies.
    int fromStage; // in this stage and the later ones
    bool bStartFromX0;
    double startX, startY;
    // Target x of both segments relative to the group's x0.
    Segment first, second;
};

constexpr GroupMember GROUP_MEMBERS[] = {
    {4, true, 0, -240, {0, 150, AUTO, AUTO, 0, 50}, {0, 640, AUTO, AUTO, AUTO, AUTO}},
    {5, false, 30, 520, {-50, 150, 0, -640, 0, 50}, {-50, 640, AUTO, AUTO, 0, 0}},
    {5, false, 610, 520, {50, 150, 0, -640, 0, 50}, {50, 640, AUTO, AUTO, 0, 0}},
    {6, false, -50, 50, {-25, 100, AUTO, AUTO, 0, 50}, {-25, 590, AUTO, AUTO, 0, 0}},
    {6, false, 690, 50, {25, 100, AUTO, AUTO, 0, 50}, {25, 590, AUTO, AUTO, 0, 0}},
};

void spawnGroups360(ContextGame& game, const SpawnRow& row) {
    int s = game.system;
    for (int g = 0; g < row.count; ++g) {
        // Later groups wait less. With 6 groups in system 1 the waits run 10, 8, down to 0, and
        // with 7 groups in system 6 from 12 down to 0. The row's count must not exceed s / 4 + 6,
        // or the last group's wait turns negative.
        double wait = 2 * (s / 4 + 5 - g);
        int x0 = qelRand() % 440 + 100;
        for (const GroupMember& m : GROUP_MEMBERS) {
            if (row.stage < m.fromStage)
                continue;
            double startX = m.bStartFromX0 ? x0 + m.startX : m.startX;
            auto* vorlack = new Vorlack360(startX, m.startY, wait);
            vorlack->eggRate = row.eggRate;
            vorlack->bArcLength = false;
            for (const Segment& seg : {m.first, m.second})
                vorlack->moveTo(x0 + seg.x, seg.y, seg.c1x, seg.c1y, seg.c2x, seg.c2y, 0);
            game.pEnemies->append(vorlack);
        }
    }
}

// ---- Big eggs ------------------------------------------------------------

void spawnBigEggs(ContextGame& game, const SpawnRow& row) {
    int s = game.system;
    // Start heights spread over 960 px: from -979 to -20 in stage 4, and from -1439 to -480
    // otherwise, which holds the first egg back.
    double top = row.stage == 4 ? -20 : -480;
    for (int i = 0; i < row.count; ++i) {
        int speed = 3 + qelRand() % (s / 2 + 1);
        int y = qelRand() % 960;
        int x = qelRand() % 600 + 20;
        auto* egg = new BigEgg(x, top - y, speed);
        egg->eggRate = row.eggRate;
        game.pEnemies->append(egg);
    }
}

// ---- Zigzag --------------------------------------------------------------

constexpr Segment ZIGZAG[] = {
    {590, 100, 0, 50, 0, 50},   {50, 200, AUTO, AUTO, 0, 50}, {590, 300, AUTO, AUTO, 0, 50},
    {50, 400, AUTO, AUTO, 0, 50}, {590, 520, AUTO, AUTO, 0, 50},
};
constexpr double ZIGZAG_INTERVAL = 0.5;
constexpr double ZIGZAG_SPEED = 10.0;

void spawnZigzag360(ContextGame& game, const SpawnRow& row) {
    for (int i = 0; i < row.count; ++i) {
        // The vorlacks share one start and one path and differ in their wait alone, so they follow
        // each other in a line; with 16 of them the last waits 7.5.
        auto* vorlack = new Vorlack360(-20, -20, ZIGZAG_INTERVAL * i);
        vorlack->speed = ZIGZAG_SPEED;
        vorlack->eggRate = row.eggRate;
        for (const Segment& seg : ZIGZAG)
            vorlack->moveTo(seg.x, seg.y, seg.c1x, seg.c1y, seg.c2x, seg.c2y, 0);
        game.pEnemies->append(vorlack);
    }
}

// ---- Angry vorlacks ------------------------------------------------------

struct Point {
    double x, y;
};

// The home points of a stage: the shape the group forms as it arrives.
int angryHomes(int stage, Point* homes) {
    // Writes at most 16 points, the size of the caller's array, and returns how many. Stage 4
    // gives a 4 by 4 block, stage 5 a triangle of 5 + 4 + 3 + 2 + 1 = 15 pointing down, the rest
    // two rings of 8. A bigger shape needs a bigger array in spawnAngry.
    int n = 0;
    if (stage == 4) {
        for (int y = 60; y <= 180; y += 40)
            for (int x = 245; x <= 395; x += 50)
                homes[n++] = {double(x), double(y)};
    } else if (stage == 5) {
        // Each lower row is one shorter and moves in by 25, half a gap, which centres it: row 0
        // spans 220 to 420, row 4 is the single point 320, 220.
        for (int r = 0; r < 5; ++r)
            for (int k = 0; k <= 4 - r; ++k)
                homes[n++] = {220.0 + 25 * r + 50 * k, 60.0 + 40 * r};
    } else {
        for (double radius : {60.0, 110.0})
            for (int k = 0; k < 8; ++k) {
                double a = k * QUARTER_PI;
                homes[n++] = {320 + radius * std::cos(a), 140 + radius * std::sin(a)};
            }
    }
    return n;
}

void spawnAngry(ContextGame& game, const SpawnRow& row) {
    Point homes[16];
    int n = angryHomes(row.stage, homes);
    for (int i = 0; i < n; ++i) {
        // 460 to 699 from the middle at 320, 240. The screen corners lie 400 away, so the start is
        // outside the picture in whatever direction q points.
        int reach = 460 + qelRand() % 240;
        double q = uniform() * PI;
        int colour = qelRand() % colours(game.system);
        auto* vorlack = new VorlackAngry(0, 0, colour, 0.0);
        // setPosition takes the home point, while the sprite's own coordinates are then written to
        // the start on the upper half circle. The qualified names reach SpriteObject's members
        // even where a derived class declares an x or y of its own.
        vorlack->setPosition(homes[i].x, homes[i].y);
        vorlack->SpriteObject::x = 320 + reach * std::cos(q);
        vorlack->SpriteObject::y = 240 - reach * std::sin(q);
        vorlack->eggRate = row.eggRate;
        game.pEnemies->append(vorlack);
    }
}

// ---- Crossing and terminators --------------------------------------------

void spawnCrossing360(ContextGame& game, const SpawnRow& row) {
    int s = game.system;
    // One heading for the whole wave, within 45 degrees of level; adding PI reverses it for even
    // draws. With a = 0 the flight goes from x -320 to 960 at y 150, before the offsets.
    double a = uniform() * HALF_PI - QUARTER_PI;
    if (qelRand() % 2 == 0)
        a += PI;
    for (int i = 0; i < row.count; ++i) {
        // Start and target get the same offsets, so the paths are parallel and differ in place and
        // speed alone.
        int d1 = qelRand() % 200 - 100;
        int d2 = qelRand() % 200 - 100;
        auto* vorlack = new Vorlack360(320 - 640 * std::cos(a) + d1, 150 - 640 * std::sin(a) + d2, 0.0);
        vorlack->eggRate = row.eggRate;
        vorlack->bExitOffscreen = true;
        vorlack->speed = 2 + qelRand() % (s / 3 + 3);
        vorlack->moveTo(320 + 640 * std::cos(a) + d1, 150 + 640 * std::sin(a) + d2, AUTO, AUTO, 0, 0, 0);
        game.pEnemies->append(vorlack);
    }
}

void spawnTerminators360(ContextGame& game, const SpawnRow& row) {
    int s = game.system;
    for (int i = 0; i < row.count; ++i) {
        // Start and target share x0, so the drop is vertical, and the random wait of up to 6
        // spreads the arrivals.
        int x0 = qelRand() % 600 + 20;
        double wait = 6 * uniform();
        auto* vorlack = new Vorlack360(x0, -50, wait);
        vorlack->eggRate = row.eggRate;
        vorlack->speed = 2 + qelRand() % (s / 4 + 3);
        int y = 50 + qelRand() % 100;
        vorlack->moveTo(x0, y, AUTO, AUTO, 0, 0, 0);
        game.pEnemies->append(vorlack);
    }
}

// ---- Last waves ----------------------------------------------------------

void spawnSergeants(ContextGame& game, const SpawnRow& row) {
    // count + 1 gaps centre the row: 1 sergeant at 320, 3 at 160, 320 and 480. Two get 213 and
    // 426, as the division drops the fraction.
    int spacing = 640 / (row.count + 1);
    for (int i = 0; i < row.count; ++i)
        game.pEnemies->append(new VorlackSarge((i + 1) * spacing, -60));
}

void spawnBosses(ContextGame& game, const SpawnRow& row) {
    int spacing = 640 / (row.count + 1);
    for (int i = 0; i < row.count; ++i)
        game.pEnemies->append(new VorlackBoss((i + 1) * spacing));
}

// ---- Rocks, saucer and mother egg ----------------------------------------

constexpr double PI_3_4 = 2.356194496154785;

// The second kind of rock flies in the outer systems.
int rockType(int system) { return system > 5 ? 1 : 0; }

// The belt: 40 rocks from one direction for the whole wave, in a field's
// size shifted 1120 px from the screen, flying toward it. Until the first
// bomb of the game the first rock shot on screen in each wave drops an atom.
constexpr double BELT_DISTANCE = 1120;

void spawnAsteroidBelt(ContextGame& game, const SpawnRow& row) {
    // From 22.5 to 157.5 degrees on the upper side, as y grows downward. Halfway, a is -90
    // degrees: rocks start between y -1120 and -641 and x 0 and 639, and a + PI points straight
    // down.
    double a = -EIGHTH_PI - uniform() * PI_3_4;
    for (int i = 0; i < row.count; ++i) {
        int size = 4 * (qelRand() % 2) + 4;
        double y = BELT_DISTANCE * std::sin(a) + qelRand() % 480;
        double x = BELT_DISTANCE * std::cos(a) + qelRand() % 640;
        auto* rock = new Asteroid(x, y, 0, size, a + PI, 5.0, 10.0);
        if (!game.bBombUsedInGame)
            rock->dropOdds[PICKUP_ATOM] = 1;
        game.pEnemies->append(rock);
    }
}

// One kind of rock of a shower: x = x0 + xSign r(xRange), y = y0 + ySign
// r(yRange), heading h0 + u hRange (no draw for a fixed heading), drawn in
// the order heading, y, x; speed from base to base + system + rangeAdd.
struct ShowerRock {
    // A count of 0 marks an unused slot of the fixed array of three: the loop body is skipped, so
    // its other numbers have no effect.
    int count; // per round
    double x0;
    int xSign, xRange;
    double y0;
    int ySign, yRange;
    int size;
    double h0, hRange;
    double speedBase;
    int rangeAdd;
};

struct Shower {
    int rounds;
    ShowerRock rocks[3];
};

// By system mod 3 (the belt's system has none).
constexpr Shower SHOWERS[] = {
    // From the upper right toward the lower left: small rocks, then big ones.
    {1,
     {{15, 640, 1, 640, -640, 1, 480, 4, PI_3_4, 0, 2.0, 5},
      {5, 640, 1, 640, -640, 1, 480, 8, PI_3_4, 0, 4.0, 8},
      {0, 0, 0, 1, 0, 0, 1, 4, 0, 0, 0, 0}}},
    // Two straight downpours, the second 1000 px behind the first.
    {1,
     {{15, 0, 1, 640, 0, -1, 300, 4, HALF_PI, 0, 8.0, 8},
      {15, 0, 1, 640, -1000, -1, 300, 4, HALF_PI, 0, 8.0, 8},
      {0, 0, 0, 1, 0, 0, 1, 4, 0, 0, 0, 0}}},
    // Rounds of three: one from each half leaning inward, a big one behind.
    {8,
     {{1, 0, 1, 320, 0, -1, 500, 4, HALF_PI, -QUARTER_PI, 5.0, 5},
      {1, 640, -1, 320, 0, -1, 500, 4, HALF_PI, QUARTER_PI, 5.0, 5},
      {1, 0, 1, 620, -500, -1, 500, 8, QUARTER_PI, HALF_PI, 8.0, 5}}},
};

void spawnMeteorShower(ContextGame& game, const SpawnRow&) {
    int s = game.system;
    // The showers add up to 15 + 5 = 20, 15 + 15 = 30 and 8 * 3 = 24 rocks. The same totals stand
    // in ROWS but are not read here, so a change to a shower needs its rows changed too.
    const Shower& shower = SHOWERS[s % 3];
    for (int round = 0; round < shower.rounds; ++round)
        for (const ShowerRock& kind : shower.rocks)
            for (int i = 0; i < kind.count; ++i) {
                double heading = kind.h0;
                if (kind.hRange != 0)
                    heading += uniform() * kind.hRange;
                // A sign of -1 stretches the field upward from y0: the second downpour runs from
                // -1000 to -1299.
                double y = kind.y0 + kind.ySign * (qelRand() % kind.yRange);
                double x = kind.x0 + kind.xSign * (qelRand() % kind.xRange);
                game.pEnemies->append(
                    new Asteroid(x, y, rockType(s), kind.size, heading, kind.speedBase, s + kind.rangeAdd));
            }
}

// One big rock that bounces around the field and splits into three, again
// and again, until the pieces are too small.
void spawnBouncingRock(ContextGame& game, const SpawnRow&) {
    int s = game.system;
    // 45 to 135 degrees, so the rock enters downward from above the screen.
    double heading = QUARTER_PI + uniform() * HALF_PI;
    int x = qelRand() % 640;
    auto* rock = new Asteroid(x, -80, rockType(s), s / 2 + 8, heading, 6.0, 0.0);
    rock->bBounce = true;
    rock->spread = TWO_PI;
    rock->fragments = 3;
    rock->sizeStep = 4;
    game.pEnemies->append(rock);
}

void spawnBonus(ContextGame& game, const SpawnRow&) {
    // A bomb in this system spoils the bonus.
    if (game.bBombUsedInSystem) {
        static constexpr StringId NO_BONUS[] = {StringId::NOBONUS1, StringId::NOBONUS2, StringId::NOBONUS3};
        // This branch adds no enemy; the label is all that the wave gets.
        game.pSubtitleLabel->setText(qel->pLanguage->getString(NO_BONUS[qelRand() % 3]), 2.0, 4);
        return;
    }
    int y = 50 + qelRand() % 100;
    game.pEnemies->append(new FlyingSaucer(-50, y));
}

void spawnMotherEgg(ContextGame& game, const SpawnRow&) { game.pEnemies->append(new MotherEgg()); }

using Spawner = void (*)(ContextGame&, const SpawnRow&);

// By SpawnKind.
constexpr Spawner SPAWNERS[] = {
    spawnPathRow,   spawnFormation,  spawnUmbrellas, spawnGroups360, spawnBigEggs,   spawnZigzag360,
    spawnAngry,     spawnCrossing360, spawnTerminators360, spawnSergeants, spawnBosses,
    spawnAsteroidBelt, spawnMeteorShower, spawnBouncingRock, spawnBonus, spawnMotherEgg,
};
// Checks the number of entries alone, and relies on MOTHER_EGG being the last kind. The order is
// not checked: a new kind needs its spawner at the same position as in the enum, or waves get the
// wrong enemies.
static_assert(std::size(SPAWNERS) == static_cast<std::size_t>(SpawnKind::MOTHER_EGG) + 1);

// Evaluated at compile time. A missing row would leave zeros at the end of ROWS and fail this
// test, since entry 109 must be system 10, stage 9; a row out of place fails as well. That lets
// row() index without searching.
constexpr bool rowsInOrder() {
    for (int i = 0; i < SpawnPlan::SYSTEMS * SpawnPlan::STAGES; ++i)
        if (ROWS[i].system != i / SpawnPlan::STAGES || ROWS[i].stage != i % SpawnPlan::STAGES)
            return false;
    return true;
}
static_assert(rowsInOrder(), "one row per wave, by system and stage");

} // namespace

const SpawnRow& SpawnPlan::row(int system, int stage) {
    QEL_ASSERT(system >= 0 && system < SYSTEMS && stage >= 0 && stage < STAGES, "SpawnPlan::row");
    // System 4, stage 7 is entry 4 * 10 + 7 = 47. The reference points into a constant table, so
    // it stays valid for the whole run.
    return ROWS[system * STAGES + stage];
}

// Appends to whatever pEnemies already holds; nothing here empties the list or changes the wave
// counters.
void SpawnPlan::spawn(ContextGame& game) {
    const SpawnRow& r = row(game.system, game.stage);
    SPAWNERS[static_cast<int>(r.kind)](game, r);
}
