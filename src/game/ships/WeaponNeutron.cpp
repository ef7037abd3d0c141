#include "game/ships/WeaponNeutron.h"

#include "game/core/GlobalGame.h"
#include "game/ships/ShotNeutron.h"

namespace {

// The volleys by power level: offset from the ship, turn from straight up
// in degrees, nominal power. Row 9 serves levels 9 to 19; the last row is
// the top pattern of level 20 and above.
constexpr Volley VOLLEYS[11] = {
    {1, {{0, -20, 0, 100}}},
    {2, {{-10, -8, 0, 100}, {+10, -8, 0, 100}}},
    {3, {{-10, -8, 0, 100}, {+10, -8, 0, 100}, {0, -20, 0, 100}}},
    {3, {{-10, -8, 0, 100}, {+10, -8, 0, 100}, {0, -20, 0, 200}}},
    {2, {{-10, -8, 0, 250}, {+10, -8, 0, 250}}},
    {3, {{-10, -8, 0, 200}, {+10, -8, 0, 200}, {0, -20, 0, 200}}},
    {3, {{-20, +5, -1.40625, 150}, {+20, +5, +1.40625, 150}, {0, -20, 0, 400}}},
    {3, {{-20, +5, -1.40625, 200}, {+20, +5, +1.40625, 200}, {0, -20, 0, 400}}},
    {5, {{-20, +5, -1.875, 50}, {+20, +5, +1.875, 50}, {-10, -8, -1.2, 250}, {+10, -8, +1.2, 250}, {0, -20, 0, 300}}},
    {5, {{-20, +5, -1.875, 100}, {+20, +5, +1.875, 100}, {-10, -8, -1.2, 250}, {+10, -8, +1.2, 250},
         {0, -20, 0, 400}}},
    {5, {{-20, +5, -5.625, 400}, {+20, +5, +5.625, 400}, {-10, -8, -2.8125, 300}, {+10, -8, +2.8125, 300},
         {0, -20, 0, 800}}},
};

Projectile* makeShot(int playerIndex, double x, double y, double heading, int nominalPower) {
    return new ShotNeutron(playerIndex, x, y, heading, nominalPower);
}

} // namespace

WeaponNeutron::WeaponNeutron(int playerIndex) : Weapon(playerIndex, 0) { cooldown = 0.19; }

WeaponNeutron::~WeaponNeutron() = default;

void WeaponNeutron::fire() { fireVolley(VOLLEYS, gameGlobal()->wav_weaponNeutron, makeShot); }
