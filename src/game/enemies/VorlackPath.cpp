/*
 * Strings random flights together: each update advances the current path, and moverEvent() queues
 * the next flight. Egg laying, hits and death run the static steps of VorlackFormation.
 */
#include "game/enemies/VorlackPath.h"

#include "engine/core/engine/QelRandom.h"
#include "game/core/GlobalGame.h"
#include "game/core/PathNode.h"
#include "game/core/SurfaceChain.h"
#include "game/enemies/VorlackFormation.h"
#include "game/play/ContextGame.h"

VorlackPath::VorlackPath(double startX, double startY, int c, double wait) : flap(0, 0, 0, 0), colour(c) {
    int s = runningGame().system;
    flap.init(0, VorlackFormation::colourChain(colour)->count - 1, -1, 0);
    VorlackFormation::setVorlackStats(*this, s);
    score = (s + colour + 10) * 100;
    setPosition(startX, startY);
    bArcLength = true;
    // Integer half: systems 0 and 1 fly at 5, system 7 at 8.
    speed = s / 2 + 5;
    addWait(wait);
}

VorlackPath::~VorlackPath() = default;

void VorlackPath::update() {
    pSurface = VorlackFormation::colourChain(colour)->getSurf(flap.step());
    advance();
    VorlackFormation::layEgg(*this);
    Enemy::update();
}

void VorlackPath::hit(int damage, int playerIndex) { VorlackFormation::knockUpHit(*this, damage, playerIndex); }

void VorlackPath::die(int playerIndex) { VorlackFormation::vorlackDeath(*this, playerIndex); }

void VorlackPath::moverEvent() {
    // y lands in 10 to 309, x in 10 to 629; swapping the draws would change seeded runs.
    int targetY = qelRand() % 300 + 10;
    int targetX = qelRand() % 620 + 10;
    moveTo(targetX, targetY, PATH_AUTO, PATH_AUTO, PATH_AUTO, PATH_AUTO, 0);
}
