#pragma once
// A gift box: falls straight down and hands its weapon to the player, with
// the weapon bonus, worth more in later systems. Main thread only.
#include "game/enemies/Pickup.h"

class GiftBox : public Pickup {
public:
    // weaponIndex 0..2 (anything else is fatal).
    GiftBox(double x, double y, int weaponIndex);
    ~GiftBox() override;
    void update() override;
    void onCollected(Ship* ship) override;

    double fallSpeed;
    int weaponIndex;
};
