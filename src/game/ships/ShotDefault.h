#pragma once
// The default weapon's crystal: it flies along its heading, one pixel per
// update faster each update. From a nominal power of 200 it shows the double
// crystal; it deals the nominal power divided by the owner's difficulty + 1.
#include "game/ships/Projectile.h"

class ShotDefault : public Projectile {
public:
    ShotDefault(int playerIndex, double x, double y, double heading, int nominalPower);
    ~ShotDefault() override;
    void update() override;

    double speed = 0;
    double heading;
};
