/*
 * Throws the leg with a random speed, angle and spin, then moves and turns it each frame and picks
 * the sprite for its angle. Collecting it plays a sound and credits score and food before the
 * shared pickup handling runs.
 */
#include "game/enemies/VorlackLeg.h"
#include "game/core/Angles.h"

#include "engine/core/engine/QelRandom.h"
#include "game/core/GlobalGame.h"
#include "game/core/ResourceHandle.h"
#include "game/core/SurfaceChain.h"
#include "game/play/ContextGame.h"
#include "game/play/PlayerData.h"
#include "game/ships/Ship.h"

namespace {

constexpr double GRAVITY = 0.5;

double unit() { return qelRand() / 32768.0; }

} // namespace

VorlackLeg::VorlackLeg(double startX, double startY) {
    throwFrom(startX, startY, velX, velY);
    spinAngle = TWO_PI * unit();
    // It may spin either way: draws of 0 and 0.5 give -pi/4 and 0, and the top stays just under
    // +pi/4 a frame.
    spinRate = HALF_PI * unit() - QUARTER_PI;
    pSurface = SurfaceChain::getSurfByAngle(spinAngle, gameGlobal()->bmp_vorlackLeg);
}

VorlackLeg::~VorlackLeg() = default;

void VorlackLeg::update() {
    if (tickThrown(restTimer, velX, velY, GRAVITY))
        spinRate = 0;
    spinAngle += spinRate;
    while (spinAngle < 0)
        spinAngle += TWO_PI;
    while (spinAngle >= TWO_PI)
        spinAngle -= TWO_PI;
    pSurface = SurfaceChain::getSurfByAngle(spinAngle, gameGlobal()->bmp_vorlackLeg);
    SpriteObject::update();
}

void VorlackLeg::onCollected(Ship* ship) {
    gameGlobal()->wav_chomp->playAt(x);
    PlayerData* player = runningGame().pPlayerData[ship->playerIndex];
    player->addScore(250);
    player->addFood(1);
    Pickup::onCollected(ship);
}
