/*
 * Runs a large boss that wanders without states: each finished path makes moverEvent queue another
 * random spot. Update steps the wings, advances the path, may lay an egg and ends in the common
 * enemy update. Hits and death add their own sounds, effects and points around the plain Enemy
 * versions. Toughness, score and speed grow with the system number.
 */
#include "game/enemies/VorlackBoss.h"
#include "game/core/Angles.h"

#include "engine/core/engine/QelRandom.h"
#include "frontend/global/GlobalData.h"
#include "game/core/GlobalGame.h"
#include "game/core/ObjectList.h"
#include "game/core/PathNode.h"
#include "game/core/ResourceHandle.h"
#include "game/core/SurfaceChain.h"
#include "game/effects/Explosion.h"
#include "game/effects/Feather.h"
#include "game/effects/Sky.h"
#include "game/effects/Smoke.h"
#include "game/enemies/Egg.h"
#include "game/enemies/VorlackLeg.h"
#include "game/play/ContextGame.h"
#include "game/play/PlayerData.h"

namespace {

constexpr double START_Y = -100;
constexpr int EGG_RATE = 10;
constexpr double KNOCK_UP = 10.0;
constexpr int POINTS_PER_HIT = 50;
constexpr int DEATH_SHAKE = 22;
constexpr int DEATH_LEGS = 20;
constexpr int DEATH_PUFFS = 6;
// Legs and puffs scatter up to 50 px each way.
constexpr int DEATH_SCATTER = 100;


} // namespace

VorlackBoss::VorlackBoss(double startX) : flap(0, 0, 0, 0) {
    int s = runningGame().system;
    flap.init(0, gameGlobal()->bmp_vorlackBoss->count - 1, -1, 0);
    // System 2 gives 9500 hit points, a score of 60000 and, by integer division, a speed of 6.
    hitPoints = s * 1000 + 7500;
    score = (s + 10) * 5000;
    speed = s / 2 + 5;
    // Update lays when a random number divides evenly by this, about one update in ten. Zero or
    // less would turn laying off, and is tested first because the rate is a divisor.
    eggRate = EGG_RATE;
    dropOdds[PICKUP_ATOM] = 6 - s / 2;
    dropOdds[PICKUP_GIFTBOX] = 1;
    setPosition(startX, START_Y);
    // Queues the first path after speed and position are set. In a constructor the call has to
    // mean this class's own version, which the qualified name makes plain.
    VorlackBoss::moverEvent();
}

VorlackBoss::~VorlackBoss() = default;

void VorlackBoss::update() {
    pSurface = gameGlobal()->bmp_vorlackBoss->getSurf(flap.step());
    advance();
    // Unlike the small ones it lays wherever it is.
    if (eggRate > 0 && qelRand() % eggRate == 0) {
        ContextGame& game = runningGame();
        // Gives 2 to 5 in system 0 and 2 to 8 in system 3.
        int eggSpeed = qelRand() % (game.system + 4) + 2;
        game.pEnemyShots->append(new Egg(SpriteObject::x, SpriteObject::y, HALF_PI, eggSpeed));
        gameGlobal()->wav_eggDrop->playAt(SpriteObject::x);
    }
    Enemy::update();
}

void VorlackBoss::hit(int damage, int playerIndex) {
    SpriteObject::y -= KNOCK_UP;
    // The position is read again after this call, so even a fatal hit must leave the object in
    // memory until the method returns.
    Enemy::hit(damage, playerIndex);
    GlobalGame* game = gameGlobal();
    game->wav_vorlackPluck16k->playAt(SpriteObject::x);
    ContextGame& play = runningGame();
    play.pPlayerData[playerIndex]->addScore(POINTS_PER_HIT);
    if (game->gameData.detailLevel == 1)
        play.pFrontEffects->append(new Feather(SpriteObject::x, SpriteObject::y));
}

void VorlackBoss::die(int playerIndex) {
    GlobalGame* game = gameGlobal();
    ContextGame& play = runningGame();
    double x = SpriteObject::x, y = SpriteObject::y;
    game->wav_vorlackDie->playAt(x);
    game->wav_explosion->play();
    play.pSky->shakeY = DEATH_SHAKE;
    for (int i = 0; i < DEATH_LEGS; ++i) {
        // Offsets run from -50 to +49, with y drawn before x here and in the loop below.
        int offsetY = qelRand() % DEATH_SCATTER - DEATH_SCATTER / 2;
        int offsetX = qelRand() % DEATH_SCATTER - DEATH_SCATTER / 2;
        play.pPickups->append(new VorlackLeg(x + offsetX, y + offsetY));
    }
    for (int i = 0; i < DEATH_PUFFS; ++i) {
        int offsetY = qelRand() % DEATH_SCATTER - DEATH_SCATTER / 2;
        int offsetX = qelRand() % DEATH_SCATTER - DEATH_SCATTER / 2;
        play.pFrontEffects->append(new Smoke(x + offsetX, y + offsetY, 20, 4.0, 0.0, TWO_PI));
    }
    play.pFrontEffects->append(new Explosion(x, y, 200, 5.0, 0.0, TWO_PI));
    Enemy::die(playerIndex);
}

void VorlackBoss::moverEvent() {
    // Keeps the spots at y 40 to 279 and x 40 to 599, the upper part of the field.
    int spotY = qelRand() % 240 + 40;
    int spotX = qelRand() % 560 + 40;
    moveTo(spotX, spotY, PATH_AUTO, PATH_AUTO, PATH_AUTO, PATH_AUTO, 0);
}
