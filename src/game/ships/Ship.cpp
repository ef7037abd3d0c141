/*
 * Turns one player's key and mouse state into flags that a subclass acts on, and passes hits on to
 * that player's data. The flags are overwritten on every update, so a subclass must call this
 * update before it reads them.
 */
#include "game/ships/Ship.h"

#include "engine/core/engine/Qel.h"
#include "engine/media/input/QelInput.h"
#include "game/core/GlobalGame.h"
#include "game/play/ContextGame.h"
#include "game/play/PlayerData.h"

namespace {

constexpr int MOUSE_FIRE = 0;
constexpr int MOUSE_BOMB = 1;

} // namespace

Ship::Ship(int player)
    : SpriteObject(0, 0, nullptr), playerIndex(player), bMouseControl(player == 0), shieldPulse(0, 10, 0, 0) {}

Ship::~Ship() = default;

void Ship::update() {
    SpriteObject::update();
    const QelInput* input = qel->pQelInput;
    // Bindings are indexed by action first and player second.
    const auto& bindings = gameGlobal()->gameData.keyBindings;
    bUp = input->isKeyDown(bindings[ACTION_UP][playerIndex]);
    bDown = input->isKeyDown(bindings[ACTION_DOWN][playerIndex]);
    bLeft = input->isKeyDown(bindings[ACTION_LEFT][playerIndex]);
    bRight = input->isKeyDown(bindings[ACTION_RIGHT][playerIndex]);
    bFirePressed = input->isKeyPressedNow(bindings[ACTION_FIRE][playerIndex]);
    bBombPressed = input->isKeyPressedNow(bindings[ACTION_BOMB][playerIndex]);
    // The mouse adds to the keys and never replaces them: a key press already found stays true.
    if (bMouseControl) {
        bFirePressed = bFirePressed || input->isMouseButtonPressedNow(MOUSE_FIRE);
        bBombPressed = bBombPressed || input->isMouseButtonPressedNow(MOUSE_BOMB);
    }
}

void Ship::respawn() {}

// The shot is left untouched here; only the player's data learns of the hit.
void Ship::hitByShot(EnemyShot*) {
    runningGame().pPlayerData[playerIndex]->shipDestroyed();
}

void Ship::hitByEnemy(Enemy*) {
    runningGame().pPlayerData[playerIndex]->shipDestroyed();
}

void Ship::touchPickup(Pickup*) {}

void Ship::setWarp(bool) {}
