#include "game/ships/WeaponLaser.h"

#include "game/core/GlobalGame.h"
#include "game/ships/ShotLaser.h"

namespace {

// The volleys by power level: offset from the ship, turn from straight up
// in degrees, nominal power. Row 9 serves levels 9 to 19; the last row is
// the top pattern of level 20 and above.
constexpr Volley VOLLEYS[11] = {
    {1, {{0, -15, 0, 100}}},
    {2, {{-8, -8, 0, 100}, {+8, -8, 0, 100}}},
    {3, {{-12, +10, 0, 100}, {+12, +10, 0, 100}, {0, -20, 0, 100}}},
    {3, {{-12, +10, 0, 100}, {+12, +10, 0, 100}, {0, -20, 0, 200}}},
    {3, {{-12, +10, 0, 200}, {+12, +10, 0, 200}, {0, -20, 0, 100}}},
    {3, {{-12, +10, 0, 200}, {+12, +10, 0, 200}, {0, -20, 0, 200}}},
    {3, {{-12, +10, 0, 150}, {+12, +10, 0, 150}, {0, -20, 0, 400}}},
    {2, {{-12, +10, 0, 400}, {+12, +10, 0, 400}}},
    {3, {{-12, +10, 0, 400}, {+12, +10, 0, 400}, {0, -20, 0, 100}}},
    {3, {{-12, +10, 0, 400}, {+12, +10, 0, 400}, {0, -20, 0, 200}}},
    {3, {{-14, +10, 0, 800}, {+14, +10, 0, 800}, {0, -20, 0, 800}}},
};

Projectile* makeShot(int playerIndex, double x, double y, double heading, int nominalPower) {
    return new ShotLaser(playerIndex, x, y, heading, nominalPower);
}

} // namespace

WeaponLaser::WeaponLaser(int playerIndex) : Weapon(playerIndex, 0) { cooldown = 0.11; }

WeaponLaser::~WeaponLaser() = default;

void WeaponLaser::fire() { fireVolley(VOLLEYS, gameGlobal()->wav_weaponLaser, makeShot); }
