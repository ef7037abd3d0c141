#pragma once
// The sergeant of a system's last wave: tough, it drops in to row 100, then
// hops from spot to spot; at each spot it trembles harder and harder for two
// seconds and fires a fan of three zigzag shots. It lays no eggs.
// States: 1 entering, 2 hopping, 3 trembling, 4 firing (which hops again at
// once). Owned by the enemy list it is appended to. Main thread only.
#include "game/core/Oscillator.h"
#include "game/enemies/Enemy.h"

class VorlackSarge : public Enemy {
public:
    static constexpr int ENTERING = 1;
    static constexpr int HOPPING = 2;
    static constexpr int TREMBLING = 3;
    static constexpr int FIRING = 4;
    static constexpr double TREMBLE_SECONDS = 2.0;

    // At (x, y), entering at once.
    VorlackSarge(double x, double y);
    ~VorlackSarge() override;
    void update() override;
    void hit(int damage, int playerIndex) override;
    void die(int playerIndex) override;
    void moverEvent() override;
    void onStateChange() override;

    Oscillator flap;
};
