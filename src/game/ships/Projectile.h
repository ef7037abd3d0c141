#pragma once
// The base of the player shots and the bomb. They live in the running play
// context's player-shot list, which updates them once per frame. The base
// update draws the shot, lets it die once it has left the screen, and
// otherwise hits the first live enemy it overlaps (in list order): the shot
// reacts (onHit) and the enemy takes its power, credited to its owner. A
// shot hits one enemy at most. Main thread only.
#include "game/core/SpriteObject.h"

class Enemy;

class Projectile : public SpriteObject {
public:
    explicit Projectile(int playerIndex);
    ~Projectile() override;
    void update() override;
    // Sparks at the high detail level, then the shot dies.
    virtual void onHit(Enemy* enemy);

    // The owner's difficulty as a divisor: 1 rookie, 2 veteran.
    static int difficultyDivisor(int playerIndex);

    int playerIndex;
    int power = 100;
};
