/*
 * Holds the steps that the kinds of pickup share: the end of a collected one, the team bonus, and
 * two ways to move. Falling pickups call tickFalling from their update. Thrown ones call throwFrom
 * once and then tickThrown on each update, keeping the speed and rest timer in their own fields
 * and passing them by reference.
 */
#include "game/enemies/Pickup.h"
#include "game/core/Angles.h"

#include "engine/core/engine/Qel.h"
#include "engine/core/engine/QelRandom.h"
#include "game/core/GlobalGame.h"
#include "game/effects/ScorePopup.h"
#include "game/play/ContextGame.h"
#include "game/play/PlayerData.h"
#include "game/play/PlayerHud.h"
#include "game/ships/Ship.h"
#include "localisation/Language.h"

#include <cmath>

namespace {

constexpr double FALLEN_OUT_Y = 500;
constexpr double GROUND_Y = 460;
constexpr double TEAM_DISTANCE = 64;
constexpr double TEAM_WINDOW = 0.25;
constexpr int TEAM_POINTS = 25000;
constexpr int HUD_FRAME_TEAM = 5;


} // namespace

Pickup::Pickup() : SpriteObject(0, 0, nullptr) {}

Pickup::~Pickup() = default;

void Pickup::onCollected(Ship* ship) {
    bDead = true;
    ContextGame& game = runningGame();
    // The stamp has to come before the comparison below, which then measures how long ago the
    // partner took something.
    game.pPlayerData[ship->playerIndex]->lastPickupTime = game.sceneTime;
    if (!bTeamPlay || game.countActivePlayers() != 2 || game.maxPlayerDistance <= TEAM_DISTANCE)
        return;
    if (std::fabs(game.pPlayerData[0]->lastPickupTime - game.pPlayerData[1]->lastPickupTime) >= TEAM_WINDOW)
        return;
    const char* title = qel->pLanguage->getString(StringId::BONUSTEAMPLAY);
    for (int player = 0; player < 2; ++player)
        game.pHud[player]->addPopup(new ScorePopup(player, title, "", TEAM_POINTS, HUD_FRAME_TEAM));
    // Clearing this stamp keeps player 1's next pickup from pairing with the one just paid, once
    // the scene is older than the window.
    game.pPlayerData[0]->lastPickupTime = 0;
}

void Pickup::tickFalling(double fallSpeed) {
    SpriteObject::update();
    y += fallSpeed;
    if (y > FALLEN_OUT_Y)
        bDead = true;
}

void Pickup::throwFrom(double startX, double startY, double& velX, double& velY) {
    x = startX;
    y = startY;
    // The direction is random over the full circle and the speed lies between 0 and 10, so some
    // pieces barely move.
    double direction = TWO_PI * (qelRand() / 32768.0);
    double speed = 10 * (qelRand() / 32768.0);
    velX = speed * std::cos(direction);
    velY = speed * std::sin(direction);
}

// Returns true only while the piece lies at rest. The timer must start at 0, which means still
// moving; the first update at rest sets it to 10 to 59, and the piece dies when it has counted
// down.
bool Pickup::tickThrown(int& restTimer, double& velX, double& velY, double gravity) {
    if (restTimer > 0 && --restTimer == 0)
        bDead = true;
    x += velX;
    y += velY;
    if (y <= GROUND_Y) {
        velY += gravity;
        return false;
    }
    if (std::fabs(velY) >= 0.5) {
        // Halves the speed and forces it upward: 6 becomes -3. A piece still below the ground line
        // on the next update therefore keeps rising instead of turning back down.
        velY = -std::fabs(velY) * 0.5;
        return false;
    }
    velX = velY = 0;
    if (restTimer == 0)
        restTimer = qelRand() % 50 + 10;
    return true;
}
