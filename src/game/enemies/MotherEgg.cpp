/*
 * Runs a boss fight on two separate tracks: the state decides where the egg flies, and the phase
 * decides how it shoots and how much it can still take. State changes queue a path, and moverEvent
 * picks what follows when that path ends. Damage drives the phase: hit raises it, refills the hit
 * points, swaps the picture and calls callMinions, which reads the new phase. Update fires by
 * phase alone, so the egg also shoots while it enters or leaves.
 */
#include "game/enemies/MotherEgg.h"
#include "game/core/Angles.h"

#include "engine/core/engine/Qel.h"
#include "engine/core/engine/QelRandom.h"
#include "game/core/GlobalGame.h"
#include "game/core/ObjectList.h"
#include "game/core/PathNode.h"
#include "game/core/ResourceHandle.h"
#include "game/core/Surface.h"
#include "game/core/SurfaceChain.h"
#include "game/effects/Explosion.h"
#include "game/effects/Sky.h"
#include "game/effects/Smoke.h"
#include "game/enemies/Atom.h"
#include "game/enemies/PurpleZigzag.h"
#include "game/enemies/VorlackPath.h"
#include "game/play/ContextGame.h"
#include "game/play/PlayerData.h"
#include "game/ships/PlayerShip.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double START_X = 320;
constexpr double START_Y = -100;
constexpr double HANG_X = 320;
constexpr double HANG_Y = 200;
constexpr double PATH_SPEED = 2.0;
constexpr int START_HIT_POINTS = 10000;
constexpr int KILL_SCORE = 250000;
constexpr int POINTS_PER_HIT = 100;
// Each phase change adds (old phase + 2) x this many hit points.
constexpr int PHASE_HIT_POINTS = 5000;

constexpr int RING_PERIOD = 50;
constexpr double RING_SPEED = 5.0;
// Bursts fire on every 4th frame of the first 25 of every 50.
constexpr int BURST_HALF_PERIOD = 25;
constexpr int BURST_STEP = 4;
constexpr double BURST_SPEED = 10.0;

constexpr int LIFE_BONUS = 25000;
constexpr int BOMB_BONUS = 10000;
constexpr int SKY_SHAKE = 32;

// Minions stay at their spot for good once there.
constexpr double MINION_STAY = 10000.0;
constexpr int MINION_EGG_RATE = 500;


} // namespace

MotherEgg::MotherEgg() {
    Enemy::setPosition(START_X, START_Y);
    speed = PATH_SPEED;
    hitPoints = START_HIT_POINTS;
    score = KILL_SCORE;
    pSurface = gameGlobal()->bmp_motherEgg->getSurf(0);
    changeState(ENTERING, 0.0);
    gameGlobal()->wav_suspense->play();
}

MotherEgg::~MotherEgg() = default;

// Being in the field queues no path, so after its entry the egg hangs still until the last phase
// sends it roaming. Leaving flies back to the point above the field where it started.
void MotherEgg::onStateChange() {
    switch (state) {
    case ENTERING:
        moveTo(HANG_X, HANG_Y, PATH_AUTO, PATH_AUTO, 0, 0, 0);
        break;
    case LEAVING:
        bInvulnerable = true;
        moveTo(START_X, START_Y, PATH_AUTO, PATH_AUTO, 0, 0, 0);
        break;
    default:
        break;
    }
}

void MotherEgg::roam() {
    // The point lies at y 50 to 449 and x 50 to 589. Swapping the two draws would change the
    // positions a given random sequence produces.
    int y = qelRand() % 400 + 50;
    int x = qelRand() % 540 + 50;
    moveTo(x, y, PATH_AUTO, PATH_AUTO, 0, 0, 0);
}

void MotherEgg::moverEvent() {
    switch (state) {
    case ENTERING:
        changeState(IN_FIELD, 0.0);
        // A last phase reached during the entry queued its first roaming
        // point behind the entry; without the next one it would stall there.
        if (phase >= LAST_PHASE)
            roam();
        break;
    case IN_FIELD:
        // Each arrival queues the next point, so once roam has been called the wandering keeps
        // itself going.
        roam();
        break;
    case LEAVING:
        bDead = true;
        break;
    default:
        break;
    }
}

void MotherEgg::fireRing(double step) {
    ContextGame& game = runningGame();
    // One random turn is shared by the whole ring, so the gaps between shots move from ring to
    // ring. With a step of a quarter turn the shots leave at 0, 90, 180 and 270 degrees from it.
    double offset = qelRand() / 32768.0 * TWO_PI;
    for (double angle = 0; angle < TWO_PI; angle += step)
        game.pEnemyShots->append(new PurpleZigzag(SpriteObject::x, SpriteObject::y, offset + angle, RING_SPEED));
    gameGlobal()->wav_laserLow->play();
}

void MotherEgg::fireBurst() {
    ContextGame& game = runningGame();
    int target = game.pickTargetPlayer();
    // A negative target means there is no ship to aim at. No shot is made then, but the laser
    // sound still plays.
    if (target >= 0) {
        const PlayerShip* ship = game.pPlayerData[target]->pShip;
        double heading = std::atan2(ship->y - SpriteObject::y, ship->x - SpriteObject::x);
        game.pEnemyShots->append(new PurpleZigzag(SpriteObject::x, SpriteObject::y, heading, BURST_SPEED));
    }
    gameGlobal()->wav_laserLow->play();
}

void MotherEgg::update() {
    advance();
    int frame = qel->frameCount;
    // Phases 0 and 1 use quarter-turn steps, 2 and 3 half of that, and 4 half again, so the rings
    // grow denser; phases 5 and 6 fire aimed bursts. The steps of 4 count from the global frame
    // number, not from the start of a burst: frames 0 to 24 give seven shots (0, 4, ... 24),
    // frames 50 to 74 only six (52, 56, ... 72).
    if (phase <= 4) {
        if (frame % RING_PERIOD == 0)
            fireRing(phase <= 1 ? HALF_PI : phase <= 3 ? QUARTER_PI : EIGHTH_PI);
    } else if ((frame / BURST_HALF_PERIOD) % 2 == 0 && frame % BURST_STEP == 0) {
        fireBurst();
    }
    Enemy::update();
}

// Expects the phase to have been raised already. Phase 1 calls 5 minions, phase 3 calls 14 and
// phase 5 calls 21; phases 2 and 4 call none. The last phase sends an explosion and starts the
// roaming instead.
void MotherEgg::callMinions() {
    struct Group {
        double first;
        double step;
        double limit;
        bool bInclusive;
        double startY;
        double radiusX;
        double radiusY;
        double centreY;
    };
    // Outer arc (7 minions), middle ring (9), inner ring (5).
    static constexpr Group OUTER = {EIGHTH_PI, EIGHTH_PI, 2.9452431201934814, false, -240, 300, 100, 0};
    static constexpr Group MIDDLE = {0, EIGHTH_PI, PI, true, -60, 150, 150, 200};
    static constexpr Group INNER = {0, QUARTER_PI, PI, true, -60, 100, 100, 200};

    ContextGame& game = runningGame();
    int s = game.system;
    auto call = [&](const Group& group) {
        for (double a = group.first; group.bInclusive ? a <= group.limit : a < group.limit; a += group.step) {
            // System 0 gives colour 0 alone; later systems mix in one more each, up to eight
            // colours.
            int colour = qelRand() % std::min(s + 1, 8);
            // The start points are spread wider than the goals, so the minions close in from
            // above. In the inner ring, angle 0 starts at (720, -60) and flies to (420, 200), and
            // a quarter turn starts at (320, -60) and flies to (320, 300).
            auto* minion = new VorlackPath(400 * std::cos(a) + 320, group.startY, colour, 0.0);
            // Integer steps: 500 in systems 0 and 1, 250 in 2 and 3. A lower number means more
            // eggs.
            minion->eggRate = MINION_EGG_RATE / (s / 2 + 1);
            minion->moveTo(group.radiusX * std::cos(a) + 320, group.radiusY * std::sin(a) + group.centreY, PATH_AUTO,
                           PATH_AUTO, 0, 0, 0);
            minion->addWait(MINION_STAY);
            game.pEnemies->append(minion);
        }
    };
    switch (phase) {
    case 1:
        call(INNER);
        break;
    case 3:
        call(MIDDLE);
        call(INNER);
        break;
    case 5:
        call(OUTER);
        call(MIDDLE);
        call(INNER);
        break;
    case LAST_PHASE: {
        GlobalGame* g = gameGlobal();
        game.pFrontEffects->append(new Explosion(SpriteObject::x, SpriteObject::y, 200, 5.0, 0, TWO_PI));
        g->wav_explosionMedium->play();
        roam();
        break;
    }
    default:
        break;
    }
}

void MotherEgg::hit(int damage, int playerIndex) {
    ContextGame& game = runningGame();
    // The knock upward grows with the phase the egg had before this hit: nothing in phase 0, 10
    // pixels in phase 5.
    if (!bInvulnerable)
        SpriteObject::y -= 2 * phase;
    game.pPlayerData[playerIndex]->addScore(POINTS_PER_HIT);
    if (hitPoints - damage <= 0 && phase < LAST_PHASE) {
        // The old phase must be used here, before it is raised. With 200 hit points left in phase
        // 0, a hit of 300 first adds 10000 and then comes off the 10200. The six changes add
        // 135000 in all to the initial 10000.
        hitPoints += (phase + 2) * PHASE_HIT_POINTS;
        phase += 1;
        game.pPickups->append(new Atom(SpriteObject::x, SpriteObject::y, false));
        if (phase < LAST_PHASE)
            gameGlobal()->wav_crack->play();
        pSurface = gameGlobal()->bmp_motherEgg->getSurf(phase);
        callMinions();
        // Tested after the raise and after the minions are called, so the phase in which the egg
        // leaves still changes its picture and drops its atom.
        if ((game.system == 3 && phase > 1) || (game.system == 6 && phase > 3))
            changeState(LEAVING, 0.0);
    }
    // Only the last phase can end in death: a blow larger than what the
    // phase change added leaves the last hit point.
    if (phase < LAST_PHASE && hitPoints - damage <= 0)
        damage = hitPoints - 1;
    Enemy::hit(damage, playerIndex);
}

void MotherEgg::die(int playerIndex) {
    GlobalGame* g = gameGlobal();
    ContextGame& game = runningGame();
    const double x = SpriteObject::x;
    const double y = SpriteObject::y;
    g->wav_explosion->play();
    game.pSky->shakeY = SKY_SHAKE;
    for (PlayerData* player : game.pPlayerData) {
        // Players who are out of the game or have cheated get no end bonus. Otherwise 3 lives and
        // 2 bombs pay 75000 + 20000 = 95000 points.
        if (!player->isActive() || player->bCheats)
            continue;
        player->addScore(player->livesLeft() * LIFE_BONUS);
        player->addScore(player->bombs * BOMB_BONUS);
    }
    for (int i = 0; i < 5; ++i) {
        // Scatters the puffs from -75 to +74 pixels on each axis.
        int dy = qelRand() % 150 - 75;
        int dx = qelRand() % 150 - 75;
        game.pFrontEffects->append(new Smoke(x + dx, y + dy, 100, 4.0, 0, TWO_PI));
    }
    game.pFrontEffects->append(new Explosion(x, y, 250, 5.0, 0, TWO_PI));
    Enemy::die(playerIndex);
}
