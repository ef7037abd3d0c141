#pragma once
// A vorlack floating down under an umbrella at its own pace, laying eggs.
// Shot on the screen it lets go of a wandering vorlack; below the field it
// is gone. Owned by the enemy list it is appended to. Main thread only.
#include "game/core/Oscillator.h"
#include "game/enemies/Enemy.h"

class VorlackUmbrella : public Enemy {
public:
    // At (x, y), with a fall speed drawn at once (kept as the path speed).
    VorlackUmbrella(double x, double y);
    ~VorlackUmbrella() override;
    void update() override;
    void hit(int damage, int playerIndex) override;
    void die(int playerIndex) override;

    Oscillator flap;
};
