#pragma once
// The base of everything the players shoot at. An enemy is a sprite that
// follows a path through its second base: the mover walks the path and the
// sprite eases after it. It holds the hit points, the points a kill is worth
// and the odds of the pickups it leaves when it dies.
//
// Every blow reaches an enemy through hit: a player shot (hitByProjectile),
// a ship ramming it (touchedByShip) and the bomb (hit directly). Once the
// hit points reach 0 the enemy dies: it marks itself dead, drops at most one
// kind of pickup when it is on the screen, and scores for the killer.
// Enemies belong to the list they are appended to (the play context's enemy
// list; a scene's fighter is embedded instead). Main thread only.
#include "game/core/PathMover.h"
#include "game/core/SpriteObject.h"

class Projectile;
class Ship;

// The pickup kinds an enemy can drop, in the order its death scans them.
enum PickupKind { PICKUP_ATOM, PICKUP_GIFTBOX, PICKUP_ROAST, PICKUP_COIN, PICKUP_LEG, PICKUP_KINDS };

class Enemy : public SpriteObject, public PathMover {
public:
    Enemy();
    ~Enemy() override;

    // Puts both the sprite and the mover at (x, y), the mover idle.
    void setPosition(double x, double y) override;
    // Eases the sprite halfway toward the mover and draws it. The mover is
    // not advanced here: a kind advances it itself, as a rule just before.
    void update() override;

    // A ship ramming the enemy: 500, credited to the ship's player.
    virtual void touchedByShip(Ship* ship);
    // A player shot: its power, credited to its owner.
    virtual void hitByProjectile(Projectile* shot);
    // Dies for the killer (0 or 1): marks itself dead, drops, scores.
    virtual void die(int playerIndex);
    // Takes damage unless invulnerable or already dead; dies at 0 or below.
    virtual void hit(int damage, int playerIndex);

    int hitPoints = 100;
    bool bInvulnerable = false;
    int score = 1000;
    // 1 in N per kind, in PickupKind order; 0 never.
    int dropOdds[PICKUP_KINDS] = {0, 0, 0, 0, 0};
    int dropCount[PICKUP_KINDS] = {1, 1, 1, 1, 1};
    // 1 in N per update for the kinds that lay eggs.
    int eggRate = 500;

    // Every enemy made since the start of the process (the scenes' fighters
    // are actors, not enemies, and do not count): a run's statistics.
    static inline int made = 0;
};
