#pragma once
// The purple zigzag shot of the sergeants, the saucer and the mother egg: it
// flies in a straight line, faster on veteran, drawn by its heading, and
// vanishes when it leaves the screen. Main thread only.
#include "game/enemies/EnemyShot.h"

class PurpleZigzag : public EnemyShot {
public:
    // Heading in radians (0 right, pi/2 down), speed in pixels per update.
    PurpleZigzag(double x, double y, double heading, double speed);
    ~PurpleZigzag() override;
    void update() override;

    double velX;
    double velY;
};
