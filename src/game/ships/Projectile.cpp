/*
 * Shared flight and impact handling for shots that travel. A subclass moves the shot first and
 * then calls this update, so the drawing, the screen test and the collision test all use the new
 * position.
 */
#include "game/ships/Projectile.h"
#include "game/core/Angles.h"

#include "engine/core/objects/ChildIterator.h"
#include "game/core/GlobalGame.h"
#include "game/effects/Explosion.h"
#include "game/enemies/Enemy.h"
#include "game/play/ContextGame.h"
#include "game/play/PlayerData.h"

namespace {

constexpr int DETAIL_HIGH = 1;


} // namespace

Projectile::Projectile(int player) : SpriteObject(0, 0, nullptr), playerIndex(player) {}

Projectile::~Projectile() = default;

int Projectile::difficultyDivisor(int player) { return runningGame().pPlayerData[player]->difficulty + 1; }

void Projectile::update() {
    SpriteObject::update();
    // A shot off screen on either axis returns before the enemy loop, so it cannot hit an enemy
    // there.
    if (!isOnScreenX() || !isOnScreenY()) {
        bDead = true;
        return;
    }
    ChildIterator it(runningGame().pEnemies, 0);
    for (it.advance(); !it.bDone; it.advance()) {
        auto* enemy = static_cast<Enemy*>(it.current);
        if (collides(*enemy)) {
            // The base onHit has already set bDead when the enemy handles the hit.
            onHit(enemy);
            enemy->hitByProjectile(this);
            return;
        }
    }
}

void Projectile::onHit(Enemy*) {
    if (gameGlobal()->gameData.detailLevel == DETAIL_HIGH)
        runningGame().pFrontEffects->append(new Explosion(x, y, 6, 2.0, 0.0, TWO_PI));
    bDead = true;
}
