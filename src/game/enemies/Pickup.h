#pragma once
// The base of what dying enemies leave behind and the wave bonuses hand out.
// A ship that touches a pickup collects it: each kind pays its points, sound
// and effect and then runs the common step here, which marks the pickup
// dead, stamps the player's pickup time and pays both players the team-play
// bonus when an atom or a gift box is taken within a quarter second of the
// partner's last pickup, in a wave in which the ships were far apart.
// Pickups belong to the play context's pickup list. Main thread only.
#include "game/core/SpriteObject.h"

class Ship;

class Pickup : public SpriteObject {
public:
    Pickup();
    ~Pickup() override;
    // The common collection step; kinds do their own work first.
    virtual void onCollected(Ship* ship);

    // Atoms and gift boxes count toward the team-play bonus.
    bool bTeamPlay = false;

protected:
    // The fall of atoms and gift boxes: draw, fall, die below row 500.
    void tickFalling(double fallSpeed);
};
