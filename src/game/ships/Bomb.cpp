/*
 * The heading is fixed at launch and never corrected, so the flight is a straight line. Each
 * update moves the bomb, leaves smoke and tests the range; the first update inside the zone does
 * all the damage and marks the bomb dead. The flight and the range test are static and work on
 * plain values, so they can be used without a bomb.
 */
#include "game/ships/Bomb.h"
#include "game/core/Angles.h"

#include "engine/core/objects/ChildIterator.h"
#include "game/core/GlobalGame.h"
#include "game/core/ResourceHandle.h"
#include "game/core/SurfaceChain.h"
#include "game/effects/Explosion.h"
#include "game/effects/Sky.h"
#include "game/effects/Smoke.h"
#include "game/enemies/Enemy.h"
#include "game/play/ContextGame.h"

#include <cmath>

namespace {

constexpr double ACCELERATION = 0.25;
constexpr int SHAKE = 15;


} // namespace

Bomb::Bomb(int player, double startX, double startY) : Projectile(player) {
    x = startX;
    y = startY;
    heading = std::atan2(TARGET_Y - y, TARGET_X - x);
    // Points back along the flight, kept from 0 up to but not including TWO_PI. From (320, 400)
    // the heading is -PI/2 and the trail PI/2, so smoke appears 10 pixels below the bomb.
    trailHeading = heading + PI;
    if (trailHeading < 0)
        trailHeading += TWO_PI;
    else if (trailHeading >= TWO_PI)
        trailHeading -= TWO_PI;
    pSurface = SurfaceChain::getSurfByAngle(heading, gameGlobal()->bmp_missile);
}

Bomb::~Bomb() = default;

void Bomb::fly(double& x, double& y, double heading, double& speed) {
    // Grows before the move: the steps are 0.25, 0.5, 0.75.
    speed += ACCELERATION;
    x += std::cos(heading) * speed;
    y += std::sin(heading) * speed;
}

bool Bomb::inRange(double x, double y) {
    // A diamond, not a circle: 6 across and 5 down sum to 11 and are still outside.
    return std::fabs(TARGET_X - x) + std::fabs(TARGET_Y - y) < DETONATION_RANGE;
}

void Bomb::update() {
    ContextGame& game = runningGame();
    fly(x, y, heading, speed);
    game.pBackEffects->append(new Smoke(x + 10 * std::cos(trailHeading), y + 10 * std::sin(trailHeading), 15, 2.0,
                                        trailHeading, PI));
    SpriteObject::update();
    if (!inRange(x, y))
        return;
    ChildIterator it(game.pEnemies, 0);
    for (it.advance(); !it.bDone; it.advance())
        static_cast<Enemy*>(it.current)->hit(DAMAGE, playerIndex);
    game.pEnemyShots->deleteChildren();
    game.pSky->shakeY = SHAKE;
    gameGlobal()->wav_explosion->play();
    game.pFrontEffects->append(new Explosion(x, y, 200, 5.0, 0.0, TWO_PI));
    bDead = true;
}
