#include "game/enemies/VorlackLeg.h"

#include "engine/core/QelRandom.h"
#include "game/core/GlobalGame.h"
#include "game/core/SurfaceChain.h"

#include <cmath>
#include "game/core/ResourceHandle.h"
#include "game/play/ContextGame.h"
#include "game/play/PlayerData.h"
#include "game/ships/Ship.h"

namespace {

constexpr double TWO_PI = 6.2831854820251465;
constexpr double HALF_PI = 1.5707963705062866;
constexpr double QUARTER_PI = 0.7853981852531433;
constexpr double GROUND_Y = 460;
constexpr double GRAVITY = 0.5;

double unit() { return qelRand() / 32768.0; }

} // namespace

VorlackLeg::VorlackLeg(double startX, double startY) {
    x = startX;
    y = startY;
    double direction = TWO_PI * unit();
    double speed = 10 * unit();
    velX = speed * std::cos(direction);
    velY = speed * std::sin(direction);
    spinAngle = TWO_PI * unit();
    spinRate = HALF_PI * unit() - QUARTER_PI;
    pSurface = SurfaceChain::getSurfByAngle(spinAngle, gameGlobal()->bmp_vorlackLeg);
}

VorlackLeg::~VorlackLeg() = default;

void VorlackLeg::update() {
    if (restTimer > 0 && --restTimer == 0)
        bDead = true;
    x += velX;
    y += velY;
    if (y <= GROUND_Y) {
        velY += GRAVITY;
    } else if (std::fabs(velY) >= 0.5) {
        velY = -std::fabs(velY) * 0.5;
    } else {
        velX = velY = 0;
        spinRate = 0;
        if (restTimer == 0)
            restTimer = qelRand() % 50 + 10;
    }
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
    PlayerData* player = static_cast<ContextGame*>(gameGlobal()->pGame)->pPlayerData[ship->playerIndex];
    player->addScore(250);
    player->addFood(1);
    Pickup::onCollected(ship);
}
