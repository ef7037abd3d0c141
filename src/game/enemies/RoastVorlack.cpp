#include "game/enemies/RoastVorlack.h"

#include "engine/core/QelRandom.h"
#include "game/core/GlobalGame.h"

#include <cmath>
#include "engine/core/Qel.h"
#include "game/core/ResourceHandle.h"
#include "game/effects/ScorePopup.h"
#include "game/play/ContextGame.h"
#include "game/play/PlayerData.h"
#include "game/ships/Ship.h"
#include "game/play/PlayerHud.h"
#include "localisation/Language.h"

namespace {

constexpr double TWO_PI = 6.2831854820251465;
constexpr double GROUND_Y = 460;
constexpr double GRAVITY = 0.25;

double unit() { return qelRand() / 32768.0; }

} // namespace

RoastVorlack::RoastVorlack(double startX, double startY) {
    x = startX;
    y = startY;
    double direction = TWO_PI * unit();
    double speed = 10 * unit();
    velX = speed * std::cos(direction);
    velY = speed * std::sin(direction);
    pSurface = gameGlobal()->bmp_roastvorlack;
}

RoastVorlack::~RoastVorlack() = default;

void RoastVorlack::update() {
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
        if (restTimer == 0)
            restTimer = qelRand() % 50 + 10;
    }
    SpriteObject::update();
}

void RoastVorlack::onCollected(Ship* ship) {
    gameGlobal()->wav_chompBig->playAt(x);
    auto* game = static_cast<ContextGame*>(gameGlobal()->pGame);
    int p = ship->playerIndex;
    const char* title = qel->pLanguage->getString(StringId::BONUSAPPETITE);
    game->pHud[p]->addPopup(new ScorePopup(p, title, "", 10000, 4));
    game->pPlayerData[p]->addFood(10);
    Pickup::onCollected(ship);
}
