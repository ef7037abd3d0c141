#pragma once
// The fighter as an actor of the scenes around the game: drawn by heading
// from a chain of 32 frames, with two engine flames behind it, flying along
// the path of its mover (4 pixels per update unless the scene says
// otherwise). It is an enemy so that it moves like one, but it is never put
// into an enemy list. Its owner updates it once per frame. Main thread only.
#include "game/effects/EngineFlame.h"
#include "game/enemies/Enemy.h"

class Fighter : public Enemy {
public:
    Fighter();
    ~Fighter() override;
    // Advances the mover, turns to the step's direction, eases and draws,
    // places and draws the flames, then draws the fighter over them.
    void update() override;

    EngineFlame flames[2];
    double heading;
};
