/*
 * Turns a heading and a speed into a fixed step per update, made once in the constructor. Update
 * adds that step, marks the shot dead if it is off the screen on either axis, and then runs the
 * sprite's update.
 */
#include "game/enemies/PurpleZigzag.h"

#include "game/core/GlobalGame.h"
#include "game/core/SurfaceChain.h"
#include "game/play/ContextGame.h"
#include "game/play/PlayerData.h"

#include <cmath>

namespace {

// Player 0's difficulty in the running game, whoever plays.
int gameDifficulty() { return runningGame().pPlayerData[0]->difficulty; }

} // namespace

PurpleZigzag::PurpleZigzag(double startX, double startY, double heading, double speed) {
    x = startX;
    y = startY;
    // A speed of 5 stays 5 at difficulty 0 and becomes 8 at difficulty 1.
    double effective = speed + 3 * gameDifficulty();
    velX = std::cos(heading) * effective;
    velY = std::sin(heading) * effective;
    pSurface = SurfaceChain::getSurfByAngle(heading, gameGlobal()->bmp_zigzagPurple);
}

PurpleZigzag::~PurpleZigzag() = default;

void PurpleZigzag::update() {
    x += velX;
    y += velY;
    if (!isOnScreenX() || !isOnScreenY())
        bDead = true;
    SpriteObject::update();
}
