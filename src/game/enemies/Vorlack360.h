#pragma once
// A vorlack drawn by its direction of flight (32 headings of 8 wing frames
// each) that chases the players' ships: each time it arrives it aims again
// at a point near a ship. One whose path ends off the screen is removed, and
// one set to exit off screen is removed as soon as it has flown out of the
// field. Owned by the enemy list it is appended to. Main thread only.
#include "game/core/Oscillator.h"
#include "game/enemies/Enemy.h"

class Vorlack360 : public Enemy {
public:
    static constexpr int HEADINGS = 32;
    static constexpr int WING_FRAMES = 8;

    // At (x, y); it moves after wait seconds.
    Vorlack360(double x, double y, double wait);
    ~Vorlack360() override;
    void update() override;
    void hit(int damage, int playerIndex) override;
    void die(int playerIndex) override;
    void moverEvent() override;

    Oscillator flap;
    // Radians, 0 right and pi/2 down; kept while the vorlack hovers.
    double heading = 1.5707963705062866;
    bool bExitOffscreen = false;
};
