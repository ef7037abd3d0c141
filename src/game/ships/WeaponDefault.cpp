#include "game/ships/WeaponDefault.h"

#include "game/core/GlobalGame.h"
#include "game/ships/ShotDefault.h"

namespace {

// The volleys by power level: offset from the ship, turn from straight up
// in degrees, nominal power. Row 9 serves levels 9 to 19; the last row is
// the top pattern of level 20 and above.
constexpr Volley VOLLEYS[11] = {
    {1, {{0, -25, 0, 100}}},
    {2, {{-8, -20, 0, 100}, {+8, -20, 0, 100}}},
    {3, {{0, -25, 0, 100}, {-8, -20, 0, 100}, {+8, -20, 0, 100}}},
    {3, {{0, -25, 0, 100}, {-8, -20, -9, 100}, {+8, -20, +9, 100}}},
    {4, {{-3, -22, -6, 100}, {+3, -22, +6, 100}, {-8, -20, -18, 100}, {+8, -20, +18, 100}}},
    {5, {{0, -25, 0, 100}, {-4, -22, -9, 100}, {+4, -22, +9, 100}, {-8, -20, -18, 100}, {+8, -20, +18, 100}}},
    {5, {{0, -25, 0, 200}, {-4, -22, -9, 100}, {+4, -22, +9, 100}, {-8, -20, -18, 100}, {+8, -20, +18, 100}}},
    {5, {{0, -25, 0, 100}, {-4, -22, -9, 200}, {+4, -22, +9, 200}, {-8, -20, -18, 100}, {+8, -20, +18, 100}}},
    {5, {{0, -25, 0, 200}, {-4, -22, -9, 200}, {+4, -22, +9, 200}, {-8, -20, -18, 100}, {+8, -20, +18, 100}}},
    {5, {{0, -25, 0, 200}, {-4, -22, -9, 200}, {+4, -22, +9, 200}, {-8, -20, -18, 200}, {+8, -20, +18, 200}}},
    {7, {{0, -25, 0, 300}, {-4, -22, -9, 300}, {+4, -22, +9, 300}, {-8, -20, -18, 300}, {+8, -20, +18, 300},
         {-12, 0, -45, 300}, {+12, 0, +45, 300}}},
};

Projectile* makeShot(int playerIndex, double x, double y, double heading, int nominalPower) {
    return new ShotDefault(playerIndex, x, y, heading, nominalPower);
}

} // namespace

WeaponDefault::WeaponDefault(int playerIndex) : Weapon(playerIndex, 0) { cooldown = 0.15; }

WeaponDefault::~WeaponDefault() = default;

void WeaponDefault::fire() { fireVolley(VOLLEYS, gameGlobal()->wav_weaponDefault, makeShot); }
