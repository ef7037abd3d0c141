#pragma once
// A coin: thrown upward in a random direction, it falls, bounces off the
// ground line and the side edges of the field and vanishes the moment its
// bounce is spent. Collected: 1750 points and one coin toward the treasure.
// Main thread only.
#include "game/enemies/Pickup.h"

class Coin : public Pickup {
public:
    Coin(double x, double y);
    ~Coin() override;
    void update() override;
    void onCollected(Ship* ship) override;

    double velX;
    double velY;
};
