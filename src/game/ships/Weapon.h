#pragma once
// One of a player's three weapons: a game object that is never drawn and
// keeps the power level and the cooldown. Each accepted press of Fire makes
// one volley of player shots at the ship and appends them to the running
// play context's player-shot list; the power level picks the volley (0..19
// one pattern each, 20 and above the top pattern; no upper limit). A weapon
// is ready at once after creation and again its cooldown after each volley,
// on the play context's scene clock. The player's data owns its weapons;
// they only run while a game runs. Main thread only.
#include "game/core/GameObject.h"

class Projectile;
class ResourceHandle;

constexpr int MAXWEAPONS = 3;

// One shot of a volley: its offset from the ship, its turn from straight up
// in degrees (negative to the left) and its nominal power.
struct VolleyShot {
    int dx;
    int dy;
    double angle;
    int power;
};

// The shots of one power level, fired in this order.
struct Volley {
    static constexpr int MAXSHOTS = 7;
    int count;
    VolleyShot shots[MAXSHOTS];
};

class Weapon : public GameObject {
public:
    Weapon(int playerIndex, int power);
    ~Weapon() override;

    // One volley; does not ask isReady (the ship does).
    virtual void fire();
    // Raises the power by n with the fanfare and a popup for the owner:
    // "max power!" (100000 points) when this step reaches 20 from below,
    // otherwise "firepower" worth the new power x 1000.
    virtual void powerUp(int n);
    // The cooldown of the last volley has run out on the scene clock.
    virtual bool isReady();

    // The volley of a power level in a table of levels 0..9 and the top
    // pattern (levels 9..19 share level 9's row).
    static const Volley& volleyFor(const Volley (&table)[11], int power);
    // The stored heading of a shot turned angle degrees from straight up:
    // single-precision radians.
    static double shotHeading(double angle);

    int playerIndex;
    int power;
    double cooldown = 0;
    double readyTime = 0;

protected:
    // The common volley: stamps the cooldown, plays the sound panned at the
    // ship and appends one shot per row, made by makeShot(playerIndex, x, y,
    // heading, nominal power).
    void fireVolley(const Volley (&table)[11], ResourceHandle* sound,
                    Projectile* (*makeShot)(int, double, double, double, int));
};
