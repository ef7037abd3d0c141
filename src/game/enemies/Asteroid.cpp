/*
 * Moves a rock by a constant velocity, handles the field's edges by bouncing or removal, and on
 * death replaces it with an explosion and possibly smaller rocks. Size drives the hit points, the
 * picture, the smoke and the blast. Fragments are ordinary asteroids added to the enemy list, so
 * they split again by the same rule until the next size would be 0 or less.
 */
#include "game/enemies/Asteroid.h"
#include "game/core/Angles.h"

#include "engine/core/engine/QelRandom.h"
#include "game/core/GlobalGame.h"
#include "game/core/ObjectList.h"
#include "game/core/ResourceHandle.h"
#include "game/core/Surface.h"
#include "game/core/SurfaceChain.h"
#include "game/effects/Explosion.h"
#include "game/effects/Smoke.h"
#include "game/play/ContextGame.h"

#include <algorithm>
#include <cmath>

namespace {

// Slower downward drift than this becomes a drift of 1 px per update.
constexpr double MIN_DRIFT_Y = 0.5;
// How far past the field a rock moving outward may go before it is removed.
constexpr double LEAVE_TOP = -40;
constexpr double LEAVE_BOTTOM = 520;
constexpr double LEAVE_LEFT = -40;
constexpr double LEAVE_RIGHT = 680;
// The speed range of fragments, as parts of the parent's speed.
constexpr double FRAGMENT_SPEED_BASE = 0.875;
constexpr double FRAGMENT_SPEED_RANGE = 0.25;


SurfaceChain* rockChain(int type, int size) {
    GlobalGame* game = gameGlobal();
    if (type == 0)
        return size >= Asteroid::BIG_SIZE ? game->bmp_asteroidBig : game->bmp_asteroidSmall;
    return size >= Asteroid::BIG_SIZE ? game->bmp_asteroidBigIce : game->bmp_asteroidSmallIce;
}

} // namespace

Asteroid::Asteroid(double startX, double startY, int type, int rockSize, double heading, double speedBase,
                   double speedRange)
    : asteroidType(type), size(rockSize), spread(TWO_PI) {
    double u = qelRand() / 32768.0;
    speed = speedBase + u * speedRange;
    velX = std::cos(heading) * speed;
    velY = std::sin(heading) * speed;
    // The sign is not kept: a slow upward drift of -0.3 also becomes 1 downward. The speed field
    // stays as drawn, so score and fragment speeds ignore this change.
    if (std::fabs(velY) < MIN_DRIFT_Y)
        velY = 1.0;
    hitPoints = size * 100;
    // The cast drops the fraction before multiplying: a speed of 3.7 scores 300, and one below 1
    // scores 0.
    score = static_cast<int>(speed) * 100;
    dropOdds[PICKUP_ATOM] = 25;
    dropOdds[PICKUP_GIFTBOX] = 15;
    dropOdds[PICKUP_COIN] = 30;
    dropCount[PICKUP_COIN] = 12;
    Enemy::setPosition(startX, startY);
    SurfaceChain* chain = rockChain(asteroidType, size);
    int frame = qelRand() % chain->count;
    pSurface = chain->getSurf(frame);
}

Asteroid::~Asteroid() = default;

void Asteroid::update() {
    // Both base classes have an x and a y, so the sprite's must be named explicitly.
    double& x = SpriteObject::x;
    double& y = SpriteObject::y;
    // Forcing the sign instead of flipping it keeps a rock that is still outside on the next
    // update from being turned outward again.
    if (bBounce) {
        if (x < 0)
            velX = std::fabs(velX);
        if (x > FIELD_WIDTH)
            velX = -std::fabs(velX);
        if (y < 0)
            velY = std::fabs(velY);
        if (y > FIELD_HEIGHT)
            velY = -std::fabs(velY);
    } else if ((y > LEAVE_BOTTOM && velY > 0) || (y < LEAVE_TOP && velY < 0) || (x < LEAVE_LEFT && velX < 0) ||
               (x > LEAVE_RIGHT && velX > 0)) {
        bDead = true;
    }
    x += velX;
    y += velY;
    if (gameGlobal()->gameData.detailLevel == 1 && isOnScreenX() && isOnScreenY())
        runningGame().pBackEffects->append(new Smoke(x, y, 1, size < BIG_SIZE ? 1.0 : 2.0, 0, TWO_PI));
    SpriteObject::update();
}

void Asteroid::die(int playerIndex) {
    const double x = SpriteObject::x;
    const double y = SpriteObject::y;
    ContextGame& game = runningGame();
    double travel = std::atan2(velY, velX);
    gameGlobal()->wav_smallBoom->playAt(x);
    // The blast speed grows with size up to a cap: size 8 gives 12 * 5 * 0.0625 = 3.75, and sizes
    // from 12 on give 5.
    game.pFrontEffects->append(new Explosion(x, y, 50, std::min(size + 4, 16) * 5 * 0.0625, 0, TWO_PI));
    // With the default sizeStep of 4, a size 8 rock leaves size 4 fragments, and those leave none
    // because 4 - 4 is not above 0.
    if (size - sizeStep > 0 && fragments > 0) {
        for (int i = 0; i < fragments; ++i) {
            // Headings are spread around the actual direction of travel, half the spread to either
            // side.
            double u = qelRand() / 32768.0;
            double heading = travel + u * spread - spread / 2;
            // Into [0, 2 pi); a tiny negative heading may round up to 2 pi.
            if (heading < 0)
                heading += TWO_PI;
            if (heading >= TWO_PI)
                heading -= TWO_PI;
            auto* fragment = new Asteroid(x, y, asteroidType, size - sizeStep, heading, FRAGMENT_SPEED_BASE * speed,
                                          FRAGMENT_SPEED_RANGE * speed);
            // The constructor does not take these settings, so they must be copied for the next
            // generation to bounce and split like its parent.
            fragment->bBounce = bBounce;
            fragment->fragments = fragments;
            fragment->sizeStep = sizeStep;
            fragment->spread = spread;
            game.pEnemies->append(fragment);
        }
    }
    Enemy::die(playerIndex);
}
