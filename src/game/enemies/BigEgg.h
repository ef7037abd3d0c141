#pragma once
// A large egg that falls straight down at its own speed (kept as the path
// speed; the mover is not used). Shot on the screen it hatches a wandering
// vorlack that lays eggs at half the egg's rate; shot above the field it
// only scores. Below the field it is gone. Owned by the enemy list it is
// appended to. Main thread only.
#include "game/enemies/Enemy.h"

class BigEgg : public Enemy {
public:
    BigEgg(double x, double y, int speed);
    ~BigEgg() override;
    // Falls and draws where it is, without the mover's easing.
    void update() override;
    void die(int playerIndex) override;
};
