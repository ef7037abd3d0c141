#pragma once
// What a player flies: a sprite that reads its player's bindings from the
// game record every update (held directions, new presses of fire and bomb;
// player 0 also fires with mouse button 0 and bombs with button 1). The
// subclass moves it, fires, bombs and collides. A hit by an enemy or an
// enemy shot hands the loss to the player's data, which ignores it unless
// the player is playing. Owned by its player's data; only runs while a game
// runs. Main thread only.
#include "game/core/Oscillator.h"
#include "game/core/SpriteObject.h"

class Enemy;
class EnemyShot;
class Pickup;

class Ship : public SpriteObject {
public:
    // The bindings' actions in the game record.
    static constexpr int ACTION_LEFT = 0;
    static constexpr int ACTION_RIGHT = 1;
    static constexpr int ACTION_UP = 2;
    static constexpr int ACTION_DOWN = 3;
    static constexpr int ACTION_FIRE = 4;
    static constexpr int ACTION_BOMB = 5;

    explicit Ship(int playerIndex);
    ~Ship() override;
    // Draws the ship, then reads the controls.
    void update() override;
    virtual void respawn();
    virtual void hitByShot(EnemyShot* shot);
    virtual void hitByEnemy(Enemy* enemy);
    virtual void touchPickup(Pickup* pickup);
    virtual void setWarp(bool on);

    int playerIndex;
    bool bMouseControl;
    bool bUp = false;
    bool bDown = false;
    bool bLeft = false;
    bool bRight = false;
    bool bFirePressed = false;
    bool bBombPressed = false;
    Oscillator shieldPulse;
    int minX = -1000;
    int minY = -1000;
    int maxY = 1000;
    int maxX = 1000;
    int protectionFrames = 0;
};
