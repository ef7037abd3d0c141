#pragma once
// A roast vorlack: thrown like a leg but heavier and without spin; it
// bounces, rests a moment and vanishes. Collected: the appetite bonus and
// ten food. Main thread only.
#include "game/enemies/Pickup.h"

class RoastVorlack : public Pickup {
public:
    RoastVorlack(double x, double y);
    ~RoastVorlack() override;
    void update() override;
    void onCollected(Ship* ship) override;

    int restTimer = 0;
    double velX;
    double velY;
};
