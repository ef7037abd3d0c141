#pragma once
// The default weapon: accelerating crystals, 0.15 s between volleys.
#include "game/ships/Weapon.h"

class WeaponDefault : public Weapon {
public:
    explicit WeaponDefault(int playerIndex);
    ~WeaponDefault() override;
    void fire() override;
};
