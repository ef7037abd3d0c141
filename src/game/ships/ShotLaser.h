#pragma once
// A laser beam: it lasts one update. It hits the nearest live enemy above
// it whose collision circle covers its column (an enemy below the ship or
// above the top edge is never hit) and is drawn from the ship up to that
// enemy, or to a random height above the top edge when nothing is there.
// Its level (0, from a nominal 200 1, from 400 2) picks the beam's frame; it
// deals trunc(nominal x 0.8) divided by the owner's difficulty + 1. The
// texture "bmp_laser" must be registered with at least three skins.
#include "game/ships/Projectile.h"

class ShotLaser : public Projectile {
public:
    // The heading is not used: beams go straight up. At the high detail
    // level the muzzle sparks.
    ShotLaser(int playerIndex, double x, double y, double heading, int nominalPower);
    ~ShotLaser() override;
    void update() override;

    int level = 0;
};
