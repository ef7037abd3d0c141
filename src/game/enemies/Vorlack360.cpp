/*
 * Steers a vorlack that turns to face the way it flies. Update takes the heading from the last
 * movement, picks the matching picture, then advances the path and may lay an egg. When a path
 * ends, moverEvent either removes the vorlack or queues a new path near a ship. Stats, eggs, hits
 * and death are borrowed from VorlackFormation's helpers.
 */
#include "game/enemies/Vorlack360.h"

#include "engine/core/engine/QelRandom.h"
#include "game/core/GlobalGame.h"
#include "game/core/PathNode.h"
#include "game/core/SurfaceChain.h"
#include "game/enemies/VorlackFormation.h"
#include "game/play/ContextGame.h"
#include "game/play/PlayerData.h"
#include "game/ships/PlayerShip.h"

#include <cmath>

namespace {

// Steps shorter than this keep the last heading, so a hovering vorlack does
// not spin.
constexpr double MIN_TURN_STEP = 0.1;
constexpr double EXIT_TOP = -40;
constexpr double EXIT_BOTTOM = 520;
constexpr double EXIT_LEFT = -40;
constexpr double EXIT_RIGHT = 680;
constexpr int CHASE_SCATTER = 50;


} // namespace

Vorlack360::Vorlack360(double startX, double startY, double wait) : flap(0, 0, 0, 0) {
    int s = runningGame().system;
    flap.init(0, WING_FRAMES - 1, -1, 0);
    VorlackFormation::setVorlackStats(*this, s);
    score = (s + 10) * 100;
    setPosition(startX, startY);
    bArcLength = true;
    speed = 5.0;
    addWait(wait);
}

Vorlack360::~Vorlack360() = default;

void Vorlack360::update() {
    if (std::fabs(vx) + std::fabs(vy) >= MIN_TURN_STEP)
        heading = std::atan2(vy, vx);
    int wing = flap.step();
    if (bExitOffscreen) {
        double sx = SpriteObject::x, sy = SpriteObject::y;
        // Needs both a place beyond the edge and a speed pointing outward, so a vorlack that
        // starts outside and flies in is kept.
        if ((sy > EXIT_BOTTOM && vy > 0) || (sy < EXIT_TOP && vy < 0) || (sx < EXIT_LEFT && vx < 0) ||
            (sx > EXIT_RIGHT && vx > 0)) {
            bDead = true;
            return;
        }
    }
    // The chain holds the wing frames of one heading side by side: heading 3 with wing 5 is frame
    // 3 * 8 + 5 = 29.
    pSurface = gameGlobal()->bmp_vorlack360->getSurf(angleToFrame(heading, HEADINGS) * WING_FRAMES + wing);
    advance();
    VorlackFormation::layEgg(*this);
    Enemy::update();
}

void Vorlack360::hit(int damage, int playerIndex) { VorlackFormation::knockUpHit(*this, damage, playerIndex); }

void Vorlack360::die(int playerIndex) { VorlackFormation::vorlackDeath(*this, playerIndex); }

void Vorlack360::moverEvent() {
    if (!isOnScreenX() || !isOnScreenY()) {
        bDead = true;
        return;
    }
    ContextGame& game = runningGame();
    int target = game.pickTargetPlayer();
    // Without a target no new path is queued.
    if (target < 0)
        return;
    const PlayerShip* ship = game.pPlayerData[target]->pShip;
    // Aims -25 to +24 pixels off the ship on each axis, so several chasers do not share one point.
    int offsetY = qelRand() % CHASE_SCATTER - CHASE_SCATTER / 2;
    int offsetX = qelRand() % CHASE_SCATTER - CHASE_SCATTER / 2;
    moveTo(ship->x + offsetX, ship->y + offsetY, PATH_AUTO, PATH_AUTO, PATH_AUTO, PATH_AUTO, 0);
}
