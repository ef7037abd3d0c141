#pragma once
// The base of the enemies' projectiles. A ship that touches one is
// destroyed, and the shot flies on: touching a ship does nothing to it. The
// bomb clears them all. Shots belong to the play context's enemy-shot list.
// Main thread only.
#include "game/core/SpriteObject.h"

class Ship;

class EnemyShot : public SpriteObject {
public:
    EnemyShot();
    ~EnemyShot() override;
    // Nothing: the shot stays in flight.
    virtual void touchedByShip(Ship* ship);
};
