/*
 * Tosses a piece of food that bounces under gravity, using Pickup's throw and rest steps, and
 * rewards the player who collects it. The popup and the food go to the collecting player before
 * the shared step marks the piece dead.
 */
#include "game/enemies/RoastVorlack.h"

#include "engine/core/engine/Qel.h"
#include "game/core/GlobalGame.h"
#include "game/core/ResourceHandle.h"
#include "game/effects/ScorePopup.h"
#include "game/play/ContextGame.h"
#include "game/play/PlayerData.h"
#include "game/play/PlayerHud.h"
#include "game/ships/Ship.h"
#include "localisation/Language.h"

namespace {

constexpr double GRAVITY = 0.25;

} // namespace

RoastVorlack::RoastVorlack(double startX, double startY) {
    // Also fills in both speeds, which have no initial value and are read by the first update.
    throwFrom(startX, startY, velX, velY);
    pSurface = gameGlobal()->bmp_roastvorlack;
}

RoastVorlack::~RoastVorlack() = default;

void RoastVorlack::update() {
    // The result is not needed, as nothing here changes once the piece rests.
    tickThrown(restTimer, velX, velY, GRAVITY);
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
