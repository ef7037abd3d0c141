/*
 * Moves a crystal along a fixed heading with growing speed, then leaves drawing, leaving the
 * screen and hits to the base update.
 */
#include "game/ships/ShotDefault.h"

#include "game/core/GlobalGame.h"
#include "game/core/SurfaceChain.h"

#include <cmath>

namespace {

constexpr int DOUBLE_CRYSTAL_POWER = 200;
constexpr double ACCELERATION = 1.0;

} // namespace

ShotDefault::ShotDefault(int player, double startX, double startY, double shotHeading, int nominalPower)
    : Projectile(player), heading(shotHeading) {
    x = startX;
    y = startY;
    power = nominalPower / difficultyDivisor(player);
    GlobalGame* game = gameGlobal();
    // The sprite follows the nominal power, not the divided one: nominal 200 at divisor 2 deals
    // 100 but still shows the double crystal.
    SurfaceChain* chain = nominalPower >= DOUBLE_CRYSTAL_POWER ? game->bmp_crystalDouble : game->bmp_crystal;
    pSurface = SurfaceChain::getSurfByAngle(heading, chain);
}

ShotDefault::~ShotDefault() = default;

void ShotDefault::update() {
    // Speed grows before the move, so the steps are 1, 2, 3 pixels: 6 after three updates.
    speed += ACCELERATION;
    x += std::cos(heading) * speed;
    y += std::sin(heading) * speed;
    Projectile::update();
}
