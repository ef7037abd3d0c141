#pragma once
// The big boss of a system's last wave: it wanders between random spots of
// the upper field for as long as it lives, lays eggs at a high rate (even
// while still above the field), pays 50 points for every hit whatever its
// damage, sheds feathers at the high detail level, and bursts into twenty
// legs when it dies. Owned by the enemy list it is appended to. Main thread
// only.
#include "game/core/Oscillator.h"
#include "game/enemies/Enemy.h"

class VorlackBoss : public Enemy {
public:
    // Above the field at x, already heading for its first spot.
    explicit VorlackBoss(double x);
    ~VorlackBoss() override;
    void update() override;
    void hit(int damage, int playerIndex) override;
    void die(int playerIndex) override;
    // Queues the next random spot (y drawn before x).
    void moverEvent() override;

    Oscillator flap;
};
