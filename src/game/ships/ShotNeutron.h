#pragma once
// The neutron gun's zigzag: 14 pixels per update along its heading. Its
// sprite grows with the nominal power (small, from 200 normal, from 400
// big); it deals trunc(nominal x 1.25) divided by the owner's difficulty + 1.
#include "game/ships/Projectile.h"

class ShotNeutron : public Projectile {
public:
    ShotNeutron(int playerIndex, double x, double y, double heading, int nominalPower);
    ~ShotNeutron() override;
    void update() override;

    double speed = 14.0;
    double heading;
};
