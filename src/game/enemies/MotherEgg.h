#pragma once
// The egg-ship boss of the last wave of some systems. It enters from above,
// hangs in the middle of the field firing rings of purple zigzag shots, and
// cracks through six phases: a hit that would take its last hit points
// raises the phase instead, adds hit points, drops an atom and calls in
// vorlack minions. In its last phase it roams the field firing aimed bursts,
// and only then can it die; its death pays the surviving players an end
// bonus for their lives and bombs. In systems 3 and 6 it leaves instead,
// invulnerable, at phase 2 or 4, and is removed when it is gone.
//
// States: 1 entering, 2 in the field (hanging, then roaming from the last
// phase on), 3 leaving. The phase is also the frame of its chain. Every hit
// earns its player 100 points, also while it leaves. Owned by the enemy
// list. Main thread only.
#include "game/enemies/Enemy.h"

class MotherEgg : public Enemy {
public:
    static constexpr int ENTERING = 1;
    static constexpr int IN_FIELD = 2;
    static constexpr int LEAVING = 3;
    static constexpr int LAST_PHASE = 6;

    MotherEgg();
    ~MotherEgg() override;
    // Moves, fires by phase, eases the sprite and draws it.
    void update() override;
    // The phase change in place of a death before the last phase, then the
    // plain hit.
    void hit(int damage, int playerIndex) override;
    // The end bonus and the big explosion, then the plain death.
    void die(int playerIndex) override;
    void moverEvent() override;
    void onStateChange() override;

    int phase = 0;

private:
    // A ring of shots at steps of that angle from a random offset.
    void fireRing(double step);
    // One shot aimed at a player's ship.
    void fireBurst();
    void callMinions();
    // Queues a path to a random point of the field.
    void roam();
};
