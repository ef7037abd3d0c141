/*
 * Throws a coin from its starting point and applies gravity, ground bounces and side bounces on
 * each update until a bounce is too weak to continue. Collecting it credits score and a coin to
 * the ship's player, then leaves a bubble sprite and a sound before the base pickup finishes.
 */
#include "game/enemies/Coin.h"
#include "game/core/Angles.h"

#include "engine/core/engine/QelRandom.h"
#include "game/core/GlobalGame.h"
#include "game/core/Surface.h"
#include "game/core/SurfaceChain.h"

#include <cmath>
#include "game/core/ObjectList.h"
#include "game/core/ResourceHandle.h"
#include "game/play/ContextGame.h"
#include "game/play/PlayerData.h"
#include "game/ships/Ship.h"

namespace {

constexpr double GROUND_Y = 460;
constexpr double GRAVITY = 0.5;

double unit() { return qelRand() / 32768.0; }

} // namespace

Coin::Coin(double startX, double startY) {
    x = startX;
    y = startY;
    // Between -pi and 0, which is upward because y grows downward. Halving the horizontal part
    // below makes the throw steeper.
    double direction = -PI * unit();
    double speed = 10 * unit();
    velX = speed * std::cos(direction) * 0.5;
    velY = speed * std::sin(direction);
    SurfaceChain* chain = gameGlobal()->bmp_coin;
    pSurface = chain->getSurf(qelRand() % chain->count);
}

Coin::~Coin() = default;

void Coin::update() {
    x += velX;
    y += velY;
    // Gravity acts down to the ground line; past it, the speed is halved and forced upward, so
    // landing at 8 gives -4. A coin still below the line on the next update keeps rising, at -2,
    // and one slower than 0.5 there is removed.
    if (y <= GROUND_Y)
        velY += GRAVITY;
    else if (std::fabs(velY) >= 0.5)
        velY = -std::fabs(velY) * 0.5;
    else
        bDead = true;
    if (x < 0)
        velX = std::fabs(velX);
    if (x > FIELD_WIDTH)
        velX = -std::fabs(velX);
    SpriteObject::update();
}

void Coin::onCollected(Ship* ship) {
    GlobalGame* global = gameGlobal();
    auto* game = static_cast<ContextGame*>(global->pGame);
    PlayerData* player = game->pPlayerData[ship->playerIndex];
    player->addScore(1750);
    player->addCoins(1);
    game->pMiddleEffects->append(new SpriteObject(x, y, global->bmp_smokeBubble->getSurf(0)));
    global->wav_coinBounce->playAt(x);
    Pickup::onCollected(ship);
}
