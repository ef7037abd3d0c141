#pragma once
// A vorlack's leg: thrown out in a random direction, it spins, falls and
// bounces on the ground line until its bounce is spent, then lies still for
// a moment and vanishes. Collected: 250 points and one food. Main thread only.
#include "game/enemies/Pickup.h"

class VorlackLeg : public Pickup {
public:
    VorlackLeg(double x, double y);
    ~VorlackLeg() override;
    void update() override;
    void onCollected(Ship* ship) override;

    int restTimer = 0;
    double velX;
    double velY;
    double spinAngle;
    double spinRate;
};
