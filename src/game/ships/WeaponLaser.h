#pragma once
// The laser: instant beams straight up, 0.11 s between volleys.
#include "game/ships/Weapon.h"

class WeaponLaser : public Weapon {
public:
    explicit WeaponLaser(int playerIndex);
    ~WeaponLaser() override;
    void fire() override;
};
