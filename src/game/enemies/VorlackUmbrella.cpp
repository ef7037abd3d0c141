/*
 * Sinks by a fixed speed each frame, drops eggs through VorlackFormation::layEgg and marks itself
 * dead below the floor. die() is the shot-down ending: smoke, a sound and, if on screen, a
 * wandering VorlackPath in its place.
 */
#include "game/enemies/VorlackUmbrella.h"
#include "game/core/Angles.h"

#include "engine/core/engine/QelRandom.h"
#include "game/core/GlobalGame.h"
#include "game/core/ObjectList.h"
#include "game/core/ResourceHandle.h"
#include "game/core/SurfaceChain.h"
#include "game/effects/Smoke.h"
#include "game/enemies/VorlackFormation.h"
#include "game/enemies/VorlackPath.h"
#include "game/play/ContextGame.h"

namespace {

constexpr double FLOOR_Y = 520;
// The rider it lets go: below the umbrella, in the last of the first colours.
constexpr double RIDER_DROP = 12;
constexpr int RIDER_COLOUR = 4;


} // namespace

VorlackUmbrella::VorlackUmbrella(double startX, double startY) : flap(0, 0, 0, 0) {
    int s = runningGame().system;
    flap.init(0, gameGlobal()->bmp_umbrella->count - 1, -1, 0);
    hitPoints = (s + 10) * 10;
    score = (s + 20) * 50;
    dropOdds[PICKUP_COIN] = 1;
    setPosition(startX, startY);
    // The + 1 keeps the modulus above zero when s is 0 or 1, where the speed is 2; system 10 draws
    // from 2 to 7.
    speed = qelRand() % (s / 2 + 1) + 2;
    changeState(1, 0.0);
}

VorlackUmbrella::~VorlackUmbrella() = default;

void VorlackUmbrella::update() {
    pSurface = gameGlobal()->bmp_umbrella->getSurf(flap.step());
    VorlackFormation::layEgg(*this);
    PathMover::y += speed;
    if (SpriteObject::y > FLOOR_Y)
        bDead = true;
    Enemy::update();
}

void VorlackUmbrella::hit(int damage, int playerIndex) { VorlackFormation::knockUpHit(*this, damage, playerIndex); }

void VorlackUmbrella::die(int playerIndex) {
    ContextGame& game = runningGame();
    double x = SpriteObject::x, y = SpriteObject::y;
    game.pFrontEffects->append(new Smoke(x, y, 35, 2.0, 0.0, TWO_PI));
    gameGlobal()->wav_vorlackPluck->playAt(x);
    if (isOnScreenX() && isOnScreenY()) {
        auto* rider = new VorlackPath(x, y + RIDER_DROP, RIDER_COLOUR, 0.0);
        // An egg falls one time in eggRate, so the halved number makes the rider lay about twice
        // as often: 100 becomes 50.
        rider->eggRate = eggRate / 2;
        game.pEnemies->append(rider);
    }
    Enemy::die(playerIndex);
}
