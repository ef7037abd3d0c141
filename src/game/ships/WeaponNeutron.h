#pragma once
// The neutron gun: fast zigzag shots, 0.19 s between volleys.
#include "game/ships/Weapon.h"

class WeaponNeutron : public Weapon {
public:
    explicit WeaponNeutron(int playerIndex);
    ~WeaponNeutron() override;
    void fire() override;
};
