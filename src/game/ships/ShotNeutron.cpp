/*
 * Moves a zigzag at constant speed along its heading before the base update draws it and tests for
 * hits. Its sprite is chosen once, from the nominal power.
 */
#include "game/ships/ShotNeutron.h"

#include "game/core/GlobalGame.h"

#include <cmath>

namespace {

constexpr int NORMAL_ZIGZAG_POWER = 200;
constexpr int BIG_ZIGZAG_POWER = 400;

} // namespace

ShotNeutron::ShotNeutron(int player, double startX, double startY, double shotHeading, int nominalPower)
    : Projectile(player), heading(shotHeading) {
    x = startX;
    y = startY;
    // Truncated before and after the division: nominal 150 gives 187, then 93 at divisor 2.
    power = static_cast<int>(nominalPower * 1.25) / difficultyDivisor(player);
    GlobalGame* game = gameGlobal();
    if (nominalPower >= BIG_ZIGZAG_POWER)
        pSurface = game->bmp_zigzagBig;
    else if (nominalPower >= NORMAL_ZIGZAG_POWER)
        pSurface = game->bmp_zigzag;
    else
        pSurface = game->bmp_zigzagSmall;
}

ShotNeutron::~ShotNeutron() = default;

void ShotNeutron::update() {
    x += std::cos(heading) * speed;
    y += std::sin(heading) * speed;
    Projectile::update();
}
