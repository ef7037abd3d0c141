#pragma once
// A vorlack that flies from one random point of the upper field to the next
// and lays eggs. The first wave of a system brings a row of them; big eggs,
// umbrellas and the mother egg hatch or release them. It waits where it was
// made for its wait, then wanders for as long as it lives. Owned by the
// enemy list it is appended to. Main thread only.
#include "game/core/Oscillator.h"
#include "game/enemies/Enemy.h"

class VorlackPath : public Enemy {
public:
    // At (x, y); the first random target is chosen when wait seconds are
    // over. Creators may queue nodes of their own behind the wait.
    VorlackPath(double x, double y, int colour, double wait);
    ~VorlackPath() override;
    void update() override;
    void hit(int damage, int playerIndex) override;
    void die(int playerIndex) override;
    // Queues a new random target (y drawn before x).
    void moverEvent() override;

    Oscillator flap;
    int colour;
};
