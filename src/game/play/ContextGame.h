#pragma once
// The play context: the game screen on which one game runs, from the player
// selection to the end screen. It owns everything a running game needs: both
// players' data and HUDs, the scrolling sky, three announcement labels,
// seven object lists (enemies, enemy shots, player shots, back, middle and
// front effects, pickups), the wave and system counters, the per-wave and
// per-game flags and the wave table. Its state machine is the wave director
// (onStateChange): it counts and announces the waves, spawns them, pays the
// wave bonuses, runs the scenes before each system and ends the game.
//
// Exactly one exists while a game runs, and the game global's pGame points
// at it; every game object reaches the lists, counters and players through
// that pointer. Nothing it owns is a child in the object tree: it ticks and
// updates its members itself, in one fixed order (which is also the drawing
// order), so nothing is ticked, drawn or deleted twice.
//
// The game's own objects run in the render pass (ContextScene); the tick
// pass only moves the clock and the state timers. Main thread only.
#include "game/core/Oscillator.h"
#include "game/play/WaveInfo.h"
#include "game/scenes/ContextScene.h"

class ObjectList;
class PlayerData;
class PlayerHud;
class Sky;
class TimedLabel;

class ContextGame : public ContextScene {
public:
    // The director's states.
    static constexpr int ADVANCE = 1;
    static constexpr int ANNOUNCE = 2;
    static constexpr int SPAWN = 3;
    static constexpr int CLEARED = 4;
    static constexpr int SYSTEM_INTRO = 5;
    static constexpr int SYSTEM_START = 6;
    static constexpr int SYSTEM_END = 7;
    static constexpr int GAME_OVER = 8;
    static constexpr int END_OF_GAME = 9;

    // The pickup kinds, as indices of bDroppedThisWave.
    static constexpr int PICKUP_KINDS = 5;

    // The rows of the announcement lines: the wave's or system's name
    // (medium font), its title (large) and its subtitle (medium).
    static constexpr int NAME_ROW = 125;
    static constexpr int TITLE_ROW = 150;
    static constexpr int SUBTITLE_ROW = 190;

    ContextGame();
    // Clears the game pointer first, then deletes the lists, the HUDs, the
    // players, the sky and the labels; brings back the menu music.
    ~ContextGame() override;

    // Makes this the running game, pushes it and runs the director's first
    // state at once. The finished flag stays set until a player joins in the
    // player selection, so a game nobody joins ends with its scenes.
    void start();
    // While the game is on the stack the menus' own images are given back
    // (Global::menuImages); they are made again when it leaves, and the
    // game's own (Global::gameImages) are given back.
    void onEnter(bool bFirst) override;
    void onExit(bool bPopped) override;
    int countActivePlayers() const;
    // A random active player when both are, else the active one, else -1.
    int pickTargetPlayer() const;
    // At the start of each system: respawns the active players, empties the
    // shot, pickup and effect lists (not the enemies), clears the labels.
    void clearObjects();
    void startWave();
    void endWave();

    void tickContents(double time, double dt) override;
    void script() override;
    // The wave director.
    void onStateChange() override;

    PlayerData* pPlayerData[2] = {};
    PlayerHud* pHud[2] = {};
    Sky* pSky = nullptr;
    TimedLabel* pNameLabel = nullptr;
    TimedLabel* pTitleLabel = nullptr;
    TimedLabel* pSubtitleLabel = nullptr;
    ObjectList* pEnemies = nullptr;
    ObjectList* pEnemyShots = nullptr;
    ObjectList* pPlayerShots = nullptr;
    int wave = 0;
    int stage = 0;
    // The engine frames at which the last two waves started.
    std::int32_t lastWaveStartFrame = 0;
    std::int32_t previousWaveStartFrame = 0;
    int system = 0;
    ObjectList* pBackEffects = nullptr;
    ObjectList* pMiddleEffects = nullptr;
    ObjectList* pFrontEffects = nullptr;
    ObjectList* pPickups = nullptr;
    int formationMinX = 0;
    int formationMaxX = 0;
    Oscillator sway;
    bool bFirstKillPending = true;
    bool bBombUsedInWave = false;
    bool bBombUsedInSystem = false;
    bool bDroppedThisWave[PICKUP_KINDS] = {};
    double waveStartTime = 0.0;
    WaveTable waves;
    bool bBombUsedInGame = false;
    double maxPlayerDistance = 0.0;

private:
    void spawnWave();
    void pushSystemScenes();
    void endGame();
};

// The play context of the game that runs; only while one runs (the game
// global's pGame is then a ContextGame).
ContextGame& runningGame();
