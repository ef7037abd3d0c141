#pragma once
// The game's global object: the front end's global object plus what every
// part of the game reaches for: the running play context, the game camera,
// the handles of the three text fonts and of every game sound, and the
// surfaces and chains of every game image. There is exactly one; the shell
// makes it on the first frame and deletes it at shutdown.
//
// bindResources runs once, after the loader has registered everything: it
// builds every handle, surface and chain by its resource name (a name the
// loader did not register is fatal, and so is a chain with fewer frames than
// the game draws from it), then pushes the main menu. Until then every
// member below is null and no game code runs; afterwards they never change.
//
// Ownership: gameResources owns every handle, surface and chain; the
// resources they wrap belong to the front end's resource holder. pGame is
// owned while it runs (deleted at shutdown before the resource holder, so no
// game object outlives the surfaces it points at). Main thread only.
#include "frontend/global/Global.h"

class Context;
class QelBase;
class ResourceHandle;
class Surface;
class SurfaceChain;

class GlobalGame : public Global {
public:
    // The colour chains of the vorlacks, the gift-box kinds and the players'
    // fighters, indexed by colour, kind and player.
    static constexpr int VORLACK_COLOURS = 8;
    static constexpr int GIFTBOX_KINDS = 3;
    static constexpr int PLAYERS = 2;

    GlobalGame();
    // The running game first, then the handles, surfaces and chains, then
    // what the front end's global object frees and saves.
    ~GlobalGame() override;
    void bindResources() override;

    Context* pGame = nullptr;          // the running play context; owned
    QelBase* gameResources = nullptr;  // owned
    // The game coordinate shown at the screen's top-left corner.
    double cameraX = 0.0;
    double cameraY = 0.0;

    ResourceHandle* textLarge = nullptr;
    ResourceHandle* textMedium = nullptr;
    ResourceHandle* textSmall = nullptr;

    ResourceHandle* wav_bonewah = nullptr;
    ResourceHandle* wav_carhorn = nullptr;
    ResourceHandle* wav_vorlackDie = nullptr;
    ResourceHandle* wav_vorlackHit = nullptr;
    ResourceHandle* wav_vorlackHit16k = nullptr;
    ResourceHandle* wav_vorlackPluck = nullptr;
    ResourceHandle* wav_vorlackPluck16k = nullptr;
    ResourceHandle* wav_chomp = nullptr;
    ResourceHandle* wav_chompBig = nullptr;
    ResourceHandle* wav_click = nullptr;
    ResourceHandle* wav_coinBounce = nullptr;
    ResourceHandle* wav_crack = nullptr;
    ResourceHandle* wav_eggDrop = nullptr;
    ResourceHandle* wav_eggSplat = nullptr;
    ResourceHandle* wav_engineStart = nullptr;
    ResourceHandle* wav_engineStop = nullptr;
    ResourceHandle* wav_explosion = nullptr;
    ResourceHandle* wav_explosionMedium = nullptr;
    ResourceHandle* wav_extraLife = nullptr;
    ResourceHandle* wav_fanfare = nullptr;
    ResourceHandle* wav_fanfareBig = nullptr;
    ResourceHandle* wav_jetsonsEngine = nullptr;
    ResourceHandle* wav_laserLow = nullptr;
    ResourceHandle* wav_missile = nullptr;
    ResourceHandle* wav_recordscratch = nullptr;
    ResourceHandle* wav_shortBleep = nullptr;
    ResourceHandle* wav_skid = nullptr;
    ResourceHandle* wav_smallBoom = nullptr;
    ResourceHandle* wav_suspense = nullptr;
    ResourceHandle* wav_switchweapon = nullptr;
    ResourceHandle* wav_weaponDefault = nullptr;
    ResourceHandle* wav_weaponLaser = nullptr;
    ResourceHandle* wav_weaponNeutron = nullptr;
    ResourceHandle* wav_policeSiren = nullptr; // the police cutscene
    ResourceHandle* wav_whistle = nullptr;
    ResourceHandle* wav_victory = nullptr;     // the end of the last system

    Surface* bmp_cutscene_gaspump = nullptr;
    Surface* bmp_cutscene_signattention = nullptr;
    Surface* bmp_cutscene_roadblock = nullptr;
    Surface* bmp_cutscene_billboard = nullptr;
    Surface* bmp_cutscene_garage = nullptr;
    Surface* bmp_cutscene_crossing = nullptr;
    Surface* bmp_cutscene_speedtrap = nullptr;
    Surface* bmp_egg96 = nullptr;
    Surface* bmp_ending = nullptr;
    Surface* bmp_endingEarthPan = nullptr;
    Surface* bmp_endingOverlay = nullptr;
    Surface* bmp_heart = nullptr;
    Surface* bmp_iconbomb = nullptr;
    Surface* bmp_logo = nullptr;
    Surface* bmp_roastvorlack = nullptr;
    Surface* bmp_sky = nullptr;
    Surface* bmp_zigzag = nullptr;
    Surface* bmp_zigzagBig = nullptr;
    Surface* bmp_zigzagSmall = nullptr;

    SurfaceChain* bmp_asteroidBig = nullptr;
    SurfaceChain* bmp_asteroidSmall = nullptr;
    SurfaceChain* bmp_asteroidBigIce = nullptr;
    SurfaceChain* bmp_asteroidSmallIce = nullptr;
    SurfaceChain* bmp_atom = nullptr;
    SurfaceChain* bmp_burgerJoint = nullptr;
    SurfaceChain* bmp_vorlack[VORLACK_COLOURS] = {}; // "bmp_vorlack_0" .. "bmp_vorlack_7"
    SurfaceChain* bmp_vorlack360 = nullptr;
    SurfaceChain* bmp_vorlackBoss = nullptr;
    SurfaceChain* bmp_vorlackIntro160 = nullptr;
    SurfaceChain* bmp_vorlackIntro40 = nullptr;
    SurfaceChain* bmp_vorlackIntro40Left = nullptr;
    SurfaceChain* bmp_vorlackIntro80 = nullptr;
    SurfaceChain* bmp_vorlackLeg = nullptr;
    SurfaceChain* bmp_vorlackSarge = nullptr;
    SurfaceChain* bmp_coin = nullptr;
    SurfaceChain* bmp_crystal = nullptr;
    SurfaceChain* bmp_crystalDouble = nullptr;
    SurfaceChain* bmp_cutscene_pig = nullptr;
    SurfaceChain* bmp_cutscene_trafficlight = nullptr;
    SurfaceChain* bmp_cutscene_police = nullptr;
    SurfaceChain* bmp_egg = nullptr;
    SurfaceChain* bmp_engine = nullptr;
    SurfaceChain* bmp_feather = nullptr;
    SurfaceChain* bmp_fighter[PLAYERS] = {}; // "bmp_fighter_0", "bmp_fighter_1"
    SurfaceChain* bmp_fighter360 = nullptr;
    SurfaceChain* bmp_fighterSideView = nullptr;
    SurfaceChain* bmp_flyingsaucer = nullptr;
    SurfaceChain* bmp_giftbox[GIFTBOX_KINDS] = {}; // "bmp_giftbox_0" .. "bmp_giftbox_2"
    SurfaceChain* bmp_halftone = nullptr;
    SurfaceChain* bmp_HUD = nullptr;
    SurfaceChain* bmp_laser = nullptr;
    SurfaceChain* bmp_missile = nullptr;
    SurfaceChain* bmp_motherEgg = nullptr;
    SurfaceChain* bmp_planets = nullptr;
    SurfaceChain* bmp_shield = nullptr;
    SurfaceChain* bmp_smoke = nullptr;
    SurfaceChain* bmp_smokeBubble = nullptr;
    SurfaceChain* bmp_sparc = nullptr;
    SurfaceChain* bmp_umbrella = nullptr;
    SurfaceChain* bmp_zigzagPurple = nullptr;
};

// The process-wide global object as the game's; only valid while the global
// object is a GlobalGame (always, in the program).
inline GlobalGame* gameGlobal() { return static_cast<GlobalGame*>(global); }
