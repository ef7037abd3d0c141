/*
 * Falls at a random constant speed and, when collected, strengthens the collecting player's
 * current weapon, leaves a bubble sprite and hands over to the base pickup. The cap is checked
 * before any of this, so a refusal changes nothing.
 */
#include "game/enemies/Atom.h"

#include "engine/core/engine/QelRandom.h"
#include "game/core/GlobalGame.h"
#include "game/core/ObjectList.h"
#include "game/core/SurfaceChain.h"
#include "game/play/ContextGame.h"
#include "game/play/PlayerData.h"
#include "game/ships/Ship.h"
#include "game/ships/Weapon.h"

Atom::Atom(double startX, double startY, bool capped) : bCapped(capped) {
    x = startX;
    y = startY;
    bTeamPlay = true;
    // 2 to 6 pixels per update.
    fallSpeed = qelRand() % 5 + 2;
    pSurface = gameGlobal()->bmp_atom->getSurf(0);
}

Atom::~Atom() = default;

void Atom::update() { tickFalling(fallSpeed); }

void Atom::onCollected(Ship* ship) {
    GlobalGame* global = gameGlobal();
    auto* game = static_cast<ContextGame*>(global->pGame);
    Weapon* weapon = game->pPlayerData[ship->playerIndex]->pCurrentWeapon;
    // A capped atom tops a weak weapon up to 3 and no further: refused, it
    // stays for the other player.
    if (bCapped && weapon->power >= 3)
        return;
    weapon->powerUp(1);
    game->pMiddleEffects->append(new SpriteObject(x, y, global->bmp_smokeBubble->getSurf(0)));
    Pickup::onCollected(ship);
}
