#pragma once
// The fighter a player steers in the play context. Direction keys push a
// velocity (3 per update, friction 1, at most 10) that moves a target point
// held to 20..620 x 80..400; player 0's mouse moves the target too. The
// sprite eases halfway to the target each update and rolls (bank 0..8, the
// frame of its chain) with the sideways keys. A new press of fire shoots the
// current weapon when it is ready, a new press of bomb launches a bomb while
// any are left; both kick the ship 10 pixels down. The ship collects every
// pickup it touches and, once the 50 updates of protection after a respawn
// are over, dies on touching an enemy (which takes 500) or an enemy shot
// (which flies on). Two engine flames burn under it.
#include "game/effects/EngineFlame.h"
#include "game/ships/Ship.h"

class PlayerShip : public Ship {
public:
    static constexpr int PROTECTION_UPDATES = 50;

    explicit PlayerShip(int playerIndex);
    ~PlayerShip() override;
    void update() override;
    // Back below the bottom edge in the column of its last target, rising
    // to row 400 under the shield.
    void respawn() override;
    // The flames' boost.
    void setWarp(bool on) override;

    int velX = 0;
    int velY = 0;
    int bank = 4;
    int targetX;
    int targetY = 400;
    EngineFlame flames[2];
};
