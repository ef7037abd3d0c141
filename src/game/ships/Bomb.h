#pragma once
// The player's bomb: it flies from the ship toward the middle of the field
// (320, 200), faster each update, trailing smoke, and neither collides nor
// dies off the screen on its way. Within 10 pixels (the sum of the x and y
// distances) of the middle it deals 2500 to every live enemy wherever it is,
// removes every enemy shot, shakes the sky, explodes and dies. From every
// place a ship can launch it the flight passes through that zone.
#include "game/ships/Projectile.h"

class Bomb : public Projectile {
public:
    static constexpr double TARGET_X = 320;
    static constexpr double TARGET_Y = 200;
    static constexpr double DETONATION_RANGE = 10;
    static constexpr int DAMAGE = 2500;

    Bomb(int playerIndex, double x, double y);
    ~Bomb() override;
    void update() override;

    // One step of the flight: the speed grows by a quarter pixel, then the
    // position moves along the heading.
    static void fly(double& x, double& y, double heading, double& speed);
    // Whether (x, y) lies in the detonation zone.
    static bool inRange(double x, double y);

    double heading;
    double trailHeading;
    double speed = 0;
};
