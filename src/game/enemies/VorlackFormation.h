#pragma once
// The formation vorlack of the classic invasion waves. It waits at the start
// point its creator gave it, flies in to its slot in the formation grid once
// its delay has run out, sways with the formation, now and then dives at a
// player's ship and returns, and lays eggs.
//
// States: 0 waiting (no movement, no eggs), 1 entering, 3 in formation, 4
// diving, 2 returning. Its slot bounds the formation's sway in every state.
//
// The steps every vorlack kind shares (laying an egg, the knock-up hit and
// the vorlack death) are here as static operations, so the other kinds run
// the very same steps on themselves. Owned by the enemy list it is appended
// to. Main thread only.
#include "game/core/Oscillator.h"
#include "game/enemies/Enemy.h"

class SurfaceChain;

class VorlackFormation : public Enemy {
public:
    static constexpr int WAITING = 0;
    static constexpr int ENTERING = 1;
    static constexpr int RETURNING = 2;
    static constexpr int IN_FORMATION = 3;
    static constexpr int DIVING = 4;

    // Slot (x, y); the entry starts delay seconds (plus a hair, so never in
    // the constructor) after construction.
    VorlackFormation(double x, double y, int colour, double delay);
    ~VorlackFormation() override;
    void update() override;
    void hit(int damage, int playerIndex) override;
    void die(int playerIndex) override;
    void moverEvent() override;
    void onStateChange() override;

    // With chance 1 in the enemy's egg rate, and only on screen, an egg falls
    // from it. An egg rate of 0 or less lays none.
    static void layEgg(Enemy& enemy);
    // The sprite jumps 10 px up, whether or not the hit counts, then the
    // plain hit.
    static void knockUpHit(Enemy& enemy, int damage, int playerIndex);
    // A puff of smoke and the hit sound, then the plain death.
    static void vorlackDeath(Enemy& enemy, int playerIndex);
    // The colour chain of the vorlack kinds; colours outside 0..7 are fatal.
    static SurfaceChain* colourChain(int colour);

    Oscillator flap;
    int colour;
    double slotX;
    double slotY;
};
