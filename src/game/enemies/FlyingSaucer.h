#pragma once
// The bonus saucer: it crosses the field from left to right, faster in later
// systems, with a looping engine sound panned by where it is, and fires
// purple zigzag shots straight down on every (15 - system)-th frame. It is
// removed once past the right edge.
//
// The engine voice lives exactly as long as the saucer: the destructor stops
// it, whether the saucer was shot or flew out. The sprite moves by itself;
// the mover part stays unused. Owned by the enemy list. Main thread only.
#include "engine/media/audio/SoundChannel.h"
#include "game/enemies/Enemy.h"

class FlyingSaucer : public Enemy {
public:
    // Starts the engine sound, panned hard left.
    FlyingSaucer(double x, double y);
    ~FlyingSaucer() override;
    void update() override;
    // The explosion, then the plain death.
    void die(int playerIndex) override;

    SoundChannel engineChannel;
};
