#pragma once
// An egg laid by a vorlack: it flies in a straight line, faster on veteran,
// until it hits the ground below row 450, where it splats with a sound and
// stays for the splat's frames, then vanishes. It also vanishes when it
// leaves the screen. Main thread only.
#include "game/enemies/EnemyShot.h"

class Egg : public EnemyShot {
public:
    // Heading in radians (0 right, pi/2 down), speed in pixels per update.
    Egg(double x, double y, double heading, double speed);
    ~Egg() override;
    void update() override;

    double velX;
    double velY;
};
