/*
 * Resolves a whole beam in a single update: it searches the enemy list for a target, applies the
 * hit, draws a stretched quad and dies. It does not call the base update, so neither the screen
 * test, the overlap test nor onHit takes part.
 */
#include "game/ships/ShotLaser.h"
#include "game/core/Angles.h"

#include "engine/core/config/ResourceManager.h"
#include "engine/core/engine/Qel.h"
#include "engine/core/engine/QelRandom.h"
#include "engine/core/objects/ChildIterator.h"
#include "engine/core/storage/ErrorManager.h"
#include "engine/media/drawing/Quad.h"
#include "engine/media/drawing/Renderable.h"
#include "engine/media/drawing/Texture.h"
#include "game/core/GlobalGame.h"
#include "game/core/Surface.h"
#include "game/core/SurfaceChain.h"
#include "game/effects/Explosion.h"
#include "game/enemies/Enemy.h"
#include "game/play/ContextGame.h"

#include <cmath>

namespace {

constexpr int DETAIL_HIGH = 1;
constexpr double UP = -static_cast<double>(1.5707963705062866f);


} // namespace

ShotLaser::ShotLaser(int player, double startX, double startY, double, int nominalPower) : Projectile(player) {
    x = startX;
    y = startY;
    level = nominalPower >= 400 ? 2 : nominalPower >= 200 ? 1 : 0;
    // Truncated twice: nominal 150 gives 120, then 60 at divisor 2.
    power = static_cast<int>(nominalPower * 0.8) / difficultyDivisor(player);
    GlobalGame* game = gameGlobal();
    pSurface = game->bmp_laser->getSurf(level);
    if (game->gameData.detailLevel == DETAIL_HIGH)
        runningGame().pMiddleEffects->append(new Explosion(x, y, 4, 2.5, UP, PI));
}

ShotLaser::~ShotLaser() = default;

void ShotLaser::update() {
    ContextGame& game = runningGame();
    Enemy* target = nullptr;
    ChildIterator it(game.pEnemies, 0);
    for (it.advance(); !it.bDone; it.advance()) {
        auto* enemy = static_cast<Enemy*>(it.current);
        double enemyY = enemy->SpriteObject::y;
        // An enemy without a surface has no bounds to test, so it is skipped before the bounds
        // call.
        if (!enemy->pSurface || enemyY < 0 || enemyY >= y)
            continue;
        double cx, cy, r;
        enemy->pSurface->bounds(enemy->SpriteObject::x, enemyY, cx, cy, r);
        // Only the horizontal distance to the circle's centre counts; a distance equal to the
        // radius still hits.
        if (std::fabs(x - cx) > r)
            continue;
        // Y grows downward, so the largest y above the ship is the nearest enemy. On equal y the
        // earlier one in the list stays the target.
        if (!target || enemyY > target->SpriteObject::y)
            target = enemy;
    }
    // With a remainder of 0 to 95 the beam ends between -16 and -111.
    double endY = -16 - qelRand() % 96;
    if (target) {
        endY = target->SpriteObject::y;
        target->hitByProjectile(this);
        if (gameGlobal()->gameData.detailLevel == DETAIL_HIGH)
            game.pFrontEffects->append(new Explosion(x, endY, 6, 2.0, 0.0, TWO_PI));
    }

    auto* texture = static_cast<Texture*>(qel->pResourceManager->find("bmp_laser", true));
    QEL_ASSERT(level >= 0 && level < static_cast<int>(texture->skins.size()), "ShotLaser::update");
    auto* skin = dynamic_cast<Quad*>(texture->skins[static_cast<std::size_t>(level)]);
    QEL_ASSERT(skin != nullptr, "ShotLaser::update");
    // The beam is resized on a copy, because the skin belongs to the registered texture and later
    // beams read its width again.
    Quad beam(*skin);
    beam.setSize(skin->width, static_cast<float>(std::fabs(endY - y)));
    beam.setAlignment(2);
    Renderable drawable;
    drawable.pSkin = &beam;
    // Converts from a top-left origin with y down to a centred origin with y up: the field's
    // centre becomes 0, 0.
    drawable.setPosition(static_cast<float>(x - FIELD_WIDTH / 2), static_cast<float>(FIELD_HEIGHT / 2 - y), 0);
    drawable.render();
    // Detaches the local quad before the drawable is destroyed.
    drawable.pSkin = nullptr;
    bDead = true;
}
