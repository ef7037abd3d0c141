/*
 * Drops a weapon as a falling box. The index given at construction picks both the picture and the
 * weapon the player switches to on collection, while the fall and the end of the box are left to
 * Pickup.
 */
#include "game/enemies/GiftBox.h"

#include "engine/core/engine/Qel.h"
#include "engine/core/engine/QelRandom.h"
#include "engine/core/storage/ErrorManager.h"
#include "game/core/GlobalGame.h"
#include "game/core/ObjectList.h"
#include "game/core/SurfaceChain.h"
#include "game/effects/ScorePopup.h"
#include "game/play/ContextGame.h"
#include "game/play/PlayerData.h"
#include "game/play/PlayerHud.h"
#include "game/ships/Ship.h"
#include "localisation/Language.h"

GiftBox::GiftBox(double startX, double startY, int weapon) : weaponIndex(weapon) {
    QEL_ASSERT(weaponIndex >= 0 && weaponIndex < GlobalGame::GIFTBOX_KINDS, "GiftBox::GiftBox");
    x = startX;
    y = startY;
    bTeamPlay = true;
    // Gives 2 to 6 pixels per update, drawn once per box.
    fallSpeed = qelRand() % 5 + 2;
    pSurface = gameGlobal()->bmp_giftbox[weaponIndex]->getSurf(0);
}

GiftBox::~GiftBox() = default;

void GiftBox::update() { tickFalling(fallSpeed); }

void GiftBox::onCollected(Ship* ship) {
    GlobalGame* global = gameGlobal();
    auto* game = static_cast<ContextGame*>(global->pGame);
    int p = ship->playerIndex;
    game->pPlayerData[p]->switchWeapon(weaponIndex);
    const char* title = qel->pLanguage->getString(StringId::BONUSWEAPON);
    // The bonus is 2000 points in system 0 and 8000 in system 3.
    game->pHud[p]->addPopup(new ScorePopup(p, title, "", (game->system + 1) * 2000, 2));
    game->pMiddleEffects->append(new SpriteObject(x, y, global->bmp_smokeBubble->getSurf(0)));
    // The shared step comes last; it marks the box dead and checks the team bonus.
    Pickup::onCollected(ship);
}
