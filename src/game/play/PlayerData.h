#pragma once
// One player of the running game: joined or not, lives, score, bombs, the
// food and coin counters that turn into bombs and bonuses, the kill and shot
// counters of the wave, the three weapons and the ship. The play context
// owns one per player. Every gain of points goes through addScore (which
// grants the extra lives), every kill through registerKill (which pays the
// kill bonuses), every lost ship through shipDestroyed. Bonuses are paid by
// making a ScorePopup, which adds its points here, for this player's HUD.
//
// States: 0 not joined, 1 respawning (2 follows after 1.5 s), 2 playing,
// 3 out for the rest of the game. Only made while a play context is the
// game's pGame; the ship and the weapons are owned, not children.
// Main thread only.
#include "game/core/GameObject.h"

class PlayerShip;
class Weapon;

class PlayerData : public GameObject {
public:
    static constexpr int NOT_JOINED = 0;
    static constexpr int RESPAWNING = 1;
    static constexpr int PLAYING = 2;
    static constexpr int OUT = 3;
    static constexpr double RESPAWN_DELAY = 1.5;
    // The weapons' count (MAXWEAPONS of the weapons).
    static constexpr int WEAPONS = 3;

    explicit PlayerData(int playerIndex);
    // Deletes the ship and the three weapons.
    ~PlayerData() override;

    bool isActive() const { return state == RESPAWNING || state == PLAYING; }
    bool hasJoined() const { return state != NOT_JOINED; }
    // The lives as shown and paid for: never below 0.
    int livesLeft() const { return lives > 0 ? lives : 0; }

    // Adds the points, held at INT32_MAX, and grants at most one extra life
    // of its own when the score reaches the next-life score.
    void addScore(int points);
    // After the kill's score: counts it and pays early bird and first kill.
    void registerKill();
    void addFood(int amount);
    void addCoins(int n);
    // Makes weapon index current (outside 0..WEAPONS-1 is fatal); the
    // power level moves with the player, and the weapon already in hand
    // powers up by one.
    void switchWeapon(int index);
    // Only while playing: loses the ship, a life, half the power.
    void shipDestroyed();
    // While playing: the ship, then the multi-kill bonus.
    void update() override;
    void onStateChange() override;

    // Set only by the whole-game run's tool, for its test runs: a ship that
    // would be destroyed is not, and no life is lost.
    static inline bool bInvulnerable = false;

    int lives = 3;
    int score = 0;
    int playerIndex;
    PlayerShip* pShip = nullptr; // owned
    int food = 0;
    int bombs = 0;
    int killsThisWave = 0;
    int shotsThisWave = 0;
    int nextLifeScore = 1000000;
    int lifeStep = 1000000;
    double lastKillTime = 0.0;
    int killChain = 0;
    double lastPickupTime = 0.0;
    int coins = 0;
    Weapon* pCurrentWeapon = nullptr;         // one of pWeapons
    Weapon* pWeapons[WEAPONS] = {};           // owned
    bool bCheats = false;
    int difficulty = 0;
    // Set once the next-life score could not grow any further: no extra
    // life is granted after that.
    bool bNoMoreLives = false;
};
