#pragma once
// The flame under a fighter's engine: its frame of the engine chain follows
// a thrust level that moves one step per update toward its target (5 while
// boosting), plus a flicker on every other engine frame. A boosting flame
// at the high detail level puffs smoke into the running play context. The
// owning fighter places it and updates it itself each frame.
#include "game/core/SpriteObject.h"

class EngineFlame : public SpriteObject {
public:
    EngineFlame();
    ~EngineFlame() override;
    // Nothing at all while disabled.
    void update() override;

    int targetThrust = 0;
    int thrust = 0;
    int flicker = 1;
    bool bEnabled = true;
    bool bBoost = false;
};
