/*
 * Runs a cycle of states in which onStateChange() starts each flight or volley and moverEvent()
 * picks the next state when a flight is done. Entering leads to hopping, hopping to trembling, and
 * the volley back to hopping. update() shakes the sprite while it trembles.
 */
#include "game/enemies/VorlackSarge.h"
#include "game/core/Angles.h"

#include "engine/core/engine/QelRandom.h"
#include "game/core/GlobalGame.h"
#include "game/core/ObjectList.h"
#include "game/core/PathNode.h"
#include "game/core/ResourceHandle.h"
#include "game/core/SurfaceChain.h"
#include "game/effects/Smoke.h"
#include "game/enemies/PurpleZigzag.h"
#include "game/play/ContextGame.h"

namespace {

// The fan of a volley: straight down, down-left, down-right.
constexpr double VOLLEY_HEADINGS[] = {1.5707963705062866, 2.356194496154785, 0.7853981852531433};
constexpr double ENTRY_ROW = 100;
constexpr double TREMBLE_STRENGTH = 10.0;
constexpr double KNOCK_UP = 10.0;


} // namespace

VorlackSarge::VorlackSarge(double startX, double startY) : flap(0, 0, 0, 0) {
    int s = runningGame().system;
    flap.init(0, gameGlobal()->bmp_vorlackSarge->count - 1, -1, 0);
    // System 0 gives 5000 hit points, system 10 gives 15000.
    hitPoints = (s + 5) * 1000;
    score = s * 2000 + 25000;
    speed = s / 2 + 5;
    dropOdds[PICKUP_ATOM] = 9 - s / 2;
    dropOdds[PICKUP_GIFTBOX] = 4;
    dropOdds[PICKUP_LEG] = 1;
    dropCount[PICKUP_LEG] = 10;
    setPosition(startX, startY);
    changeState(ENTERING, 0.0);
}

VorlackSarge::~VorlackSarge() = default;

void VorlackSarge::update() {
    pSurface = gameGlobal()->bmp_vorlackSarge->getSurf(flap.step());
    if (state == TREMBLING) {
        // Harder and harder as the volley nears; the easing pulls it back.
        double shakeX = qelRand() / 32768.0;
        // stateLeft counts down from 2, so the largest push grows from 0 to nearly 20 pixels; with
        // half a second left it is 15. The draw is not centred on zero, so the push goes right and
        // down.
        SpriteObject::x += shakeX * TREMBLE_STRENGTH * (TREMBLE_SECONDS - stateLeft);
        double shakeY = qelRand() / 32768.0;
        SpriteObject::y += shakeY * TREMBLE_STRENGTH * (TREMBLE_SECONDS - stateLeft);
    }
    if (state != 0)
        advance();
    Enemy::update();
}

void VorlackSarge::hit(int damage, int playerIndex) {
    gameGlobal()->wav_vorlackPluck16k->playAt(SpriteObject::x);
    SpriteObject::y -= KNOCK_UP;
    Enemy::hit(damage, playerIndex);
}

void VorlackSarge::die(int playerIndex) {
    double x = SpriteObject::x, y = SpriteObject::y;
    runningGame().pFrontEffects->append(new Smoke(x, y, 40, 3.0, 0.0, TWO_PI));
    gameGlobal()->wav_vorlackHit16k->playAt(x);
    Enemy::die(playerIndex);
}

void VorlackSarge::moverEvent() {
    // FIRING needs no branch here: it starts no flight and leaves for HOPPING by itself.
    if (state == ENTERING)
        changeState(HOPPING, 0.0);
    else if (state == HOPPING)
        changeState(TREMBLING, 0.0);
}

void VorlackSarge::onStateChange() {
    switch (state) {
    case ENTERING:
        moveTo(SpriteObject::x, ENTRY_ROW, PATH_AUTO, PATH_AUTO, 0, 0, 0);
        break;
    case HOPPING: {
        // Spots lie in y 40 to 279 and x 40 to 599.
        int spotY = qelRand() % 240 + 40;
        int spotX = qelRand() % 560 + 40;
        moveTo(spotX, spotY, PATH_AUTO, PATH_AUTO, 0, 0, 0);
        break;
    }
    case TREMBLING:
        // Only schedules the volley: the state stays TREMBLING for the two seconds, which is what
        // update() tests for the shake.
        changeState(FIRING, TREMBLE_SECONDS);
        break;
    case FIRING: {
        ContextGame& game = runningGame();
        // Integer half: shots fly at 5 in system 0 and at 6 in system 3.
        double shotSpeed = game.system / 2 + 5;
        for (double heading : VOLLEY_HEADINGS)
            game.pEnemyShots->append(new PurpleZigzag(SpriteObject::x, SpriteObject::y, heading, shotSpeed));
        gameGlobal()->wav_laserLow->playAt(SpriteObject::x);
        changeState(HOPPING, 0.0);
        break;
    }
    default:
        break;
    }
}
