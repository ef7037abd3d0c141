/*
 * Turns blows into damage and death into pickups, points and a kill count. Ramming and shots both
 * pass through hit, which calls the virtual die once the hit points run out, so derived kinds can
 * add their own effects before calling the base version. Drops are limited by flags in the running
 * game that all enemies share.
 */
#include "game/enemies/Enemy.h"

#include "engine/core/engine/QelRandom.h"
#include "engine/core/storage/ErrorManager.h"
#include "game/core/GlobalGame.h"
#include "game/core/ObjectList.h"
#include "game/enemies/Atom.h"
#include "game/enemies/Coin.h"
#include "game/enemies/GiftBox.h"
#include "game/enemies/RoastVorlack.h"
#include "game/enemies/VorlackLeg.h"
#include "game/play/ContextGame.h"
#include "game/play/PlayerData.h"
#include "game/ships/Projectile.h"
#include "game/ships/Ship.h"

namespace {

constexpr int RAM_DAMAGE = 500;
constexpr int VETERAN_FACTOR = 3;


Pickup* makePickup(int kind, double x, double y) {
    switch (kind) {
    case PICKUP_ATOM:
        return new Atom(x, y, false);
    case PICKUP_GIFTBOX: {
        int weapon = qelRand() % 3;
        return new GiftBox(x, y, weapon);
    }
    case PICKUP_ROAST:
        return new RoastVorlack(x, y);
    case PICKUP_COIN:
        return new Coin(x, y);
    default:
        return new VorlackLeg(x, y);
    }
}

} // namespace

Enemy::Enemy() : SpriteObject(0, 0, nullptr) { ++made; }

// The mover part drops its path with itself.
Enemy::~Enemy() = default;

void Enemy::setPosition(double newX, double newY) {
    SpriteObject::x = newX;
    SpriteObject::y = newY;
    // The mover must be placed too, or the next update would pull the sprite halfway toward the
    // mover's old position.
    PathMover::setPosition(newX, newY);
}

void Enemy::update() {
    // The gap halves on each update: a sprite at 100 with its mover resting at 200 goes to 150,
    // then 175.
    SpriteObject::x = (SpriteObject::x + PathMover::x) / 2;
    SpriteObject::y = (SpriteObject::y + PathMover::y) / 2;
    SpriteObject::update();
}

void Enemy::touchedByShip(Ship* ship) { hit(RAM_DAMAGE, ship->playerIndex); }

void Enemy::hitByProjectile(Projectile* shot) { hit(shot->power, shot->playerIndex); }

void Enemy::hit(int damage, int playerIndex) {
    // The dead check keeps a second blow from running die again and paying the score and drops
    // twice.
    if (bInvulnerable || bDead)
        return;
    hitPoints -= damage;
    if (hitPoints <= 0)
        die(playerIndex);
}

void Enemy::die(int playerIndex) {
    QEL_ASSERT(playerIndex >= 0 && playerIndex <= 1, "Enemy::die");
    bDead = true;
    ContextGame& game = runningGame();
    // Whatever dies off the screen would drop its pickups where nobody can
    // reach them: it only scores.
    if (isOnScreenX() && isOnScreenY()) {
        int chosen = -1;
        for (int kind = 0; kind < PICKUP_KINDS && chosen < 0; ++kind) {
            // Zero odds must be skipped before the modulo below, which would divide by zero.
            if (dropOdds[kind] == 0 || game.bDroppedThisWave[kind])
                continue;
            // The first kind to succeed ends the scan, so earlier kinds reduce the chance of later
            // ones: with atom odds of 25 and gift box odds of 15, the box comes in about 24/25 *
            // 1/15, or 6.4 percent of deaths.
            if (qelRand() % dropOdds[kind] == 0)
                chosen = kind;
        }
        if (chosen >= 0) {
            for (int i = 0; i < dropCount[chosen]; ++i)
                game.pPickups->append(makePickup(chosen, SpriteObject::x, SpriteObject::y));
            // Coins and legs may come again in the same wave.
            if (chosen == PICKUP_ATOM || chosen == PICKUP_GIFTBOX || chosen == PICKUP_ROAST)
                game.bDroppedThisWave[chosen] = true;
        }
    }
    PlayerData* killer = game.pPlayerData[playerIndex];
    // The killer's own difficulty decides: a score of 1000 pays 3000 when it is not 0.
    int points = killer->difficulty != 0 ? score * VETERAN_FACTOR : score;
    killer->addScore(points);
    killer->registerKill();
}
