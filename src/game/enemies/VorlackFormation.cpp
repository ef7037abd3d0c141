/*
 * Keeps a vorlack at a slot in a formation and sends it out on dives. After its delay it enters,
 * settles in the slot, and from there cycles through diving, returning and settling again. Update
 * starts the dives at random, onStateChange queues the path for a new state, and moverEvent moves
 * to the next state when that path ends. The static helpers hold the stats, egg laying, hit and
 * death that other vorlack classes also use.
 */
#include "game/enemies/VorlackFormation.h"
#include "game/core/Angles.h"

#include "engine/core/engine/QelRandom.h"
#include "engine/core/storage/ErrorManager.h"
#include "game/core/GlobalGame.h"
#include "game/core/ObjectList.h"
#include "game/core/PathNode.h"
#include "game/core/ResourceHandle.h"
#include "game/core/SurfaceChain.h"
#include "game/effects/Smoke.h"
#include "game/enemies/Egg.h"
#include "game/play/ContextGame.h"
#include "game/play/PlayerData.h"
#include "game/ships/PlayerShip.h"

#include <algorithm>

namespace {

constexpr double ENTRY_MARGIN = 0.001;
constexpr double KNOCK_UP = 10.0;
// How far ahead of a dive or a return the path rises, in updates of travel.
constexpr double RISE_UPDATES = 25.0;
constexpr int DIVE_CHANCE_IN = 10000;


} // namespace

VorlackFormation::VorlackFormation(double x, double y, int c, double delay)
    : flap(0, 0, 0, 0), colour(c), slotX(x), slotY(y) {
    int s = runningGame().system;
    flap.init(0, colourChain(colour)->count - 1, -1, 0);
    setVorlackStats(*this, s);
    score = (s + colour + 10) * 100;
    // The small margin keeps the delay above zero even when the caller passes 0.
    changeState(ENTERING, delay + ENTRY_MARGIN);
}

VorlackFormation::~VorlackFormation() = default;

SurfaceChain* VorlackFormation::colourChain(int c) {
    QEL_ASSERT(c >= 0 && c < GlobalGame::VORLACK_COLOURS, "vorlack colour");
    return gameGlobal()->bmp_vorlack[c];
}

// System 5 gives 600 hit points and odds of 50 for the atom and 25 each for the gift box and the
// roast.
void VorlackFormation::setVorlackStats(Enemy& enemy, int system) {
    enemy.hitPoints = (system + 1) * 100;
    enemy.dropOdds[PICKUP_ATOM] = 60 - 2 * system;
    enemy.dropOdds[PICKUP_GIFTBOX] = 30 - system;
    enemy.dropOdds[PICKUP_ROAST] = 30 - system;
    enemy.dropOdds[PICKUP_COIN] = 30;
    enemy.dropCount[PICKUP_COIN] = 12;
    enemy.dropOdds[PICKUP_LEG] = 1;
}

void VorlackFormation::layEgg(Enemy& enemy) {
    // Must come before the next test, which divides by the rate.
    if (enemy.eggRate <= 0)
        return;
    // The random number is drawn before the screen test, so an enemy off the screen still uses one
    // up.
    if (qelRand() % enemy.eggRate != 0 || !enemy.isOnScreenX() || !enemy.isOnScreenY())
        return;
    ContextGame& game = runningGame();
    int speed = qelRand() % (game.system + 4) + 2;
    game.pEnemyShots->append(new Egg(enemy.SpriteObject::x, enemy.SpriteObject::y, HALF_PI, speed));
    gameGlobal()->wav_eggDrop->playAt(enemy.SpriteObject::x);
}

void VorlackFormation::knockUpHit(Enemy& enemy, int damage, int playerIndex) {
    enemy.SpriteObject::y -= KNOCK_UP;
    // The qualified call is essential: a virtual one would reach the override that called this
    // helper and recurse without end. The same holds for the death helper below.
    enemy.Enemy::hit(damage, playerIndex);
}

void VorlackFormation::vorlackDeath(Enemy& enemy, int playerIndex) {
    double x = enemy.SpriteObject::x, y = enemy.SpriteObject::y;
    runningGame().pFrontEffects->append(new Smoke(x, y, 35, 2.0, 0.0, TWO_PI));
    gameGlobal()->wav_vorlackHit->playAt(x);
    enemy.Enemy::die(playerIndex);
}

void VorlackFormation::update() {
    ContextGame& game = runningGame();
    pSurface = colourChain(colour)->getSurf(flap.step());
    // The range is widened by the slot, not by the present position, so a vorlack that waits or
    // dives still holds its place in the formation's width.
    int slot = static_cast<int>(slotX);
    game.formationMinX = std::min(game.formationMinX, slot);
    game.formationMaxX = std::max(game.formationMaxX, slot);
    // The chance per update is the system number in 10000: none in system 0, 5 in 10000 in system
    // 5. The number is drawn only while in formation.
    if (state == IN_FORMATION && qelRand() % DIVE_CHANCE_IN < game.system)
        changeState(DIVING, 0.0);
    if (state != WAITING) {
        advance();
        layEgg(*this);
    }
    Enemy::update();
}

void VorlackFormation::hit(int damage, int playerIndex) { knockUpHit(*this, damage, playerIndex); }

void VorlackFormation::die(int playerIndex) { vorlackDeath(*this, playerIndex); }

void VorlackFormation::moverEvent() {
    switch (state) {
    case ENTERING:
        bArcLength = true;
        // From here on the entry speed is replaced by 5 in systems 0 and 1, 6 in 2 and 3, and so
        // on. Dives and returns use it.
        speed = runningGame().system / 2 + 5;
        changeState(IN_FORMATION, 0.0);
        break;
    case RETURNING:
        changeState(IN_FORMATION, 0.0);
        break;
    case DIVING:
        changeState(RETURNING, 0.0);
        break;
    default:
        break;
    }
}

void VorlackFormation::onStateChange() {
    switch (state) {
    case ENTERING:
        // Paths to the slot follow the formation's sway; a dive does not.
        moveTo(slotX, slotY, PATH_AUTO, PATH_AUTO, 0, 0, PATH_FOLLOW_SWAY);
        break;
    case RETURNING:
        moveTo(slotX, slotY, 0, -RISE_UPDATES * speed, 0, 0, PATH_FOLLOW_SWAY);
        break;
    case DIVING: {
        ContextGame& game = runningGame();
        int target = game.pickTargetPlayer();
        // With nobody to dive at, it goes straight back to the formation state without queuing a
        // path.
        if (target < 0) {
            changeState(IN_FORMATION, 0.0);
            break;
        }
        const PlayerShip* ship = game.pPlayerData[target]->pShip;
        // The ship's place is read once at the start, so the dive does not follow a ship that
        // moves away. At speed 5 the rise is -125.
        moveTo(ship->x, ship->y, 0, -RISE_UPDATES * speed, 0, 0, 0);
        break;
    }
    default:
        break;
    }
}
