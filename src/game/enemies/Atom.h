#pragma once
// An atom: falls straight down and raises the current weapon's power by one.
// A capped atom (the charity bonus's) is refused by a player whose power is
// already 3 or more: it stays and falls on. Main thread only.
#include "game/enemies/Pickup.h"

class Atom : public Pickup {
public:
    Atom(double x, double y, bool bCapped);
    ~Atom() override;
    void update() override;
    void onCollected(Ship* ship) override;

    double fallSpeed;
    bool bCapped;
};
