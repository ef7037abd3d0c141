#pragma once
// A wandering vorlack that turns angry at its first hit: from then on it
// flies 5 px per update faster, beats its wings three times as fast and lays
// eggs four times as often. Placed at a home point (which drops its wait),
// it hovers there laying eggs until that first hit sends it after random
// targets. Owned by the enemy list it is appended to. Main thread only.
#include "game/enemies/VorlackPath.h"

class VorlackAngry : public VorlackPath {
public:
    VorlackAngry(double x, double y, int colour, double wait);
    ~VorlackAngry() override;
    void update() override;
    void hit(int damage, int playerIndex) override;

    bool bAngry = false;
};
