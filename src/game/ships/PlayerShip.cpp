/*
 * Input does not move the ship directly: keys change a velocity, mouse and velocity move a target,
 * and the ship closes half the gap to that target on each update. The same input rolls the bank,
 * which selects the picture and narrows the flames. After moving, update() fires, then tests
 * pickups, enemies and enemy shots in that order, with the last two skipped under protection. Game
 * and player data must exist before update() runs.
 */
#include "game/ships/PlayerShip.h"

#include "engine/core/engine/Qel.h"
#include "engine/core/objects/ChildIterator.h"
#include "engine/media/input/QelInput.h"
#include "game/core/GlobalGame.h"
#include "game/core/ResourceHandle.h"
#include "game/core/Surface.h"
#include "game/core/SurfaceChain.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyShot.h"
#include "game/enemies/Pickup.h"
#include "game/play/ContextGame.h"
#include "game/play/PlayerData.h"
#include "game/ships/Bomb.h"
#include "game/ships/Weapon.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int LEVEL_BANK = 4;
constexpr int MAX_BANK = 8;
constexpr int MAX_VELOCITY = 10;
constexpr int PUSH = 3;
constexpr int ROLL = 2;
constexpr int RECOIL = 10;
constexpr int FLAME_DROP = 15;
constexpr int RESPAWN_Y = 500;

// One step toward 0.
int towardZero(int v) { return v > 0 ? v - 1 : v < 0 ? v + 1 : 0; }

// The target moved by a mouse delta, truncated toward zero; the sum is held
// to the int range first so that a wild delta cannot overflow the cast, and
// a delta that is not a number moves nothing.
int steer(int target, double delta) {
    if (!std::isfinite(delta))
        return target;
    // Example: target 100 and delta -2.7 give 97.3, stored as 97.
    double sum = std::clamp(target + delta, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX));
    return static_cast<int>(sum);
}

// The iterator has to be advanced once before its first element can be read.
template <class F> void forEachLive(ObjectList* list, F f) {
    ChildIterator it(list, 0);
    for (it.advance(); !it.bDone; it.advance())
        f(it.current);
}

} // namespace

PlayerShip::PlayerShip(int player) : Ship(player), targetX(213 * player + 214) {
    minX = 20;
    minY = 80;
    maxY = 400;
    maxX = 620;
    for (EngineFlame& flame : flames)
        flame.bBoost = true;
}

PlayerShip::~PlayerShip() = default;

void PlayerShip::update() {
    GlobalGame* global = gameGlobal();
    auto* game = static_cast<ContextGame*>(global->pGame);
    PlayerData* player = game->pPlayerData[playerIndex];

    // The flames move together as the ship rolls: 10 pixels aside when level (bank 4), 6 at full
    // roll (bank 0 or 8).
    int spread = 10 - std::abs(LEVEL_BANK - bank);
    // Up wins over sideways, so climbing diagonally still gives thrust 5.
    int thrust = bUp ? 5 : (bLeft || bRight) ? 3 : 0;
    flames[0].targetThrust = thrust;
    flames[1].targetThrust = thrust;
    flames[0].x = x - spread;
    flames[1].x = x + spread;
    for (EngineFlame& flame : flames) {
        flame.y = y + FLAME_DROP;
        flame.update();
    }

    Ship::update();

    // Counted down before the collision tests below, so in the update that brings it to 0 the ship
    // can already be hit.
    if (protectionFrames > 0) {
        --protectionFrames;
        int frame = shieldPulse.step();
        global->bmp_shield->getSurf(frame)->draw(x - global->cameraX, y - global->cameraY);
    }

    if (bMouseControl) {
        const D3DXVECTOR3& delta = qel->pQelInput->mouseDelta;
        targetX = steer(targetX, delta.x);
        // The mouse's y runs opposite to the screen's, hence the minus.
        targetY = steer(targetY, -static_cast<double>(delta.y));
        // The roll for held directions is added here and again below, so under mouse control it is
        // 4 per update instead of 2.
        if (bLeft)
            bank -= ROLL;
        if (bRight)
            bank += ROLL;
    }
    if (bLeft) {
        velX -= PUSH;
        bank -= ROLL;
    }
    if (bRight) {
        velX += PUSH;
        bank += ROLL;
    }
    if (bUp)
        velY -= PUSH;
    if (bDown)
        velY += PUSH;

    // Friction follows the push, so a held key gains 2 per update: 2, 4, 6, 8, 10. After release
    // the ship needs ten updates to stop.
    velX = towardZero(velX);
    velY = towardZero(velY);
    // Drifts back to level by 1 per update. A held key rolls by 2 against it, so from 4 the bank
    // goes to 3, then 2.
    bank += bank < LEVEL_BANK ? 1 : bank > LEVEL_BANK ? -1 : 0;
    velX = std::clamp(velX, -MAX_VELOCITY, MAX_VELOCITY);
    velY = std::clamp(velY, -MAX_VELOCITY, MAX_VELOCITY);
    // Has to come after the roll and the drift, because bank is used as a frame index below and
    // must stay within 0 to 8.
    bank = std::clamp(bank, 0, MAX_BANK);

    // Summed in 64 bits: the mouse may have left the target anywhere in the
    // int range.
    targetX = static_cast<int>(std::clamp<long long>(static_cast<long long>(targetX) + velX, minX, maxX));
    targetY = static_cast<int>(std::clamp<long long>(static_cast<long long>(targetY) + velY, minY, maxY));

    pSurface = global->bmp_fighter[playerIndex]->getSurf(bank);
    // With x at 100 and the target at 200, the ship goes to 150, then 175, then 187.5.
    x = (x + targetX) / 2;
    y = (y + targetY) / 2;

    if (bFirePressed && player->pCurrentWeapon->isReady()) {
        // The recoil shifts only the ship and not its target, so the easing takes it back: 10,
        // then 5, then 2.5 pixels.
        y += RECOIL;
        player->pCurrentWeapon->fire();
        // Counts firings, whatever number of projectiles the weapon makes of one.
        ++player->shotsThisWave;
    }
    if (bBombPressed && player->bombs > 0) {
        y += RECOIL;
        // The bomb starts from the position after the recoil.
        game->pPlayerShots->append(new Bomb(playerIndex, x, y));
        global->wav_missile->playAt(targetX);
        --player->bombs;
        game->bBombUsedInWave = true;
        game->bBombUsedInSystem = true;
        game->bBombUsedInGame = true;
    }

    forEachLive(game->pPickups, [this](BasicLink* item) {
        auto* pickup = static_cast<Pickup*>(item);
        if (collides(*pickup)) {
            touchPickup(pickup);
            pickup->onCollected(this);
        }
    });
    // Tested once, after the pickups, so a protected ship still collects but passes through
    // enemies and shots.
    if (protectionFrames > 0)
        return;
    forEachLive(game->pEnemies, [this](BasicLink* item) {
        auto* enemy = static_cast<Enemy*>(item);
        if (collides(*enemy)) {
            // The ship takes its hit first, then the enemy reacts to the touch. Shots below follow
            // the same order.
            hitByEnemy(enemy);
            enemy->touchedByShip(this);
        }
    });
    forEachLive(game->pEnemyShots, [this](BasicLink* item) {
        auto* shot = static_cast<EnemyShot*>(item);
        if (collides(*shot)) {
            hitByShot(shot);
            shot->touchedByShip(this);
        }
    });
}

void PlayerShip::respawn() {
    // The ship appears at once in the target's column, while y starts at 500 with the target at
    // 400, so it glides in from below: 450, 425, 412.5.
    x = targetX;
    targetY = maxY;
    velX = 0;
    velY = 0;
    y = RESPAWN_Y;
    protectionFrames = PROTECTION_UPDATES;
}

void PlayerShip::setWarp(bool on) {
    for (EngineFlame& flame : flames)
        flame.bBoost = on;
}
