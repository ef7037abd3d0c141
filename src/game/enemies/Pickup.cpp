#include "game/enemies/Pickup.h"

#include "engine/core/Qel.h"
#include "game/core/GlobalGame.h"
#include "game/effects/ScorePopup.h"
#include "game/play/ContextGame.h"
#include "game/play/PlayerData.h"
#include "game/play/PlayerHud.h"
#include "game/ships/Ship.h"
#include "localisation/Language.h"

#include <cmath>

namespace {

constexpr double FALLEN_OUT_Y = 500;
constexpr double TEAM_DISTANCE = 64;
constexpr double TEAM_WINDOW = 0.25;
constexpr int TEAM_POINTS = 25000;
constexpr int HUD_FRAME_TEAM = 5;

ContextGame& runningGame() { return *static_cast<ContextGame*>(gameGlobal()->pGame); }

} // namespace

Pickup::Pickup() : SpriteObject(0, 0, nullptr) {}

Pickup::~Pickup() = default;

void Pickup::onCollected(Ship* ship) {
    bDead = true;
    ContextGame& game = runningGame();
    game.pPlayerData[ship->playerIndex]->lastPickupTime = game.sceneTime;
    if (!bTeamPlay || game.countActivePlayers() != 2 || game.maxPlayerDistance <= TEAM_DISTANCE)
        return;
    if (std::fabs(game.pPlayerData[0]->lastPickupTime - game.pPlayerData[1]->lastPickupTime) >= TEAM_WINDOW)
        return;
    const char* title = qel->pLanguage->getString(StringId::BONUSTEAMPLAY);
    for (int player = 0; player < 2; ++player)
        game.pHud[player]->addPopup(new ScorePopup(player, title, "", TEAM_POINTS, HUD_FRAME_TEAM));
    game.pPlayerData[0]->lastPickupTime = 0;
}

void Pickup::tickFalling(double fallSpeed) {
    SpriteObject::update();
    y += fallSpeed;
    if (y > FALLEN_OUT_Y)
        bDead = true;
}
