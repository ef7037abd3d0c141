#pragma once
// A feather knocked off a hit boss: it starts with a random push that
// decays, sinks two pixels per update, swings through the frames of the
// feather chain, and disappears after 50 to 99 updates. Drawn relative to
// the camera.
#include "game/core/Oscillator.h"
#include "game/core/SpriteObject.h"

class Feather : public SpriteObject {
public:
    // Draws, in order: vx, vy, the life, then the swing's value and direction.
    Feather(double x, double y);
    ~Feather() override;
    void update() override;

    double vx = 0;
    double vy = 0;
    int life = 0;
    Oscillator sway;
};
