/*
 * Holds the firing logic the weapons share. A subclass supplies a table of volleys, a sound and a
 * factory function; fireVolley picks the row for the current power, turns each entry into a
 * position and heading, and appends the resulting shots. The cooldown is only recorded here, so
 * the caller has to check isReady first.
 */
#include "game/ships/Weapon.h"

#include "engine/core/engine/Qel.h"
#include "game/core/GlobalGame.h"
#include "game/core/ResourceHandle.h"
#include "game/effects/ScorePopup.h"
#include "game/play/ContextGame.h"
#include "game/play/PlayerData.h"
#include "game/play/PlayerHud.h"
#include "game/ships/PlayerShip.h"
#include "game/ships/Projectile.h"
#include "localisation/Language.h"

#include <algorithm>

namespace {

constexpr int MAX_POWER_LEVEL = 20;
constexpr int MAX_POWER_POINTS = 100000;
constexpr int POINTS_PER_LEVEL = 1000;
constexpr int HUD_FRAME_MAX_POWER = 4;
constexpr int HUD_FRAME_FIREPOWER = 2;
constexpr int TOP_ROW = 10;
constexpr int SHARED_ROW = 9;


} // namespace

Weapon::Weapon(int player, int startPower) : playerIndex(player), power(startPower) {}

Weapon::~Weapon() = default;

void Weapon::fire() {}

bool Weapon::isReady() { return readyTime <= runningGame().sceneTime; }

void Weapon::powerUp(int n) {
    int before = power;
    power += n;
    GlobalGame* game = gameGlobal();
    game->wav_fanfare->play();
    const Language* language = qel->pLanguage;
    ScorePopup* popup;
    // The comparison with the old power gives the large bonus only on the crossing: 19 to 20 earns
    // 100000, while 20 to 21 earns 21000.
    if (power >= MAX_POWER_LEVEL && before < MAX_POWER_LEVEL)
        popup = new ScorePopup(playerIndex, language->getString(StringId::BONUSMAXPOWER), "", MAX_POWER_POINTS,
                               HUD_FRAME_MAX_POWER);
    else
        popup = new ScorePopup(playerIndex, language->getString(StringId::BONUSFIREPOWER), "",
                               power * POINTS_PER_LEVEL, HUD_FRAME_FIREPOWER);
    runningGame().pHud[playerIndex]->addPopup(popup);
}

// Levels 10 to 19 clamp to row 9 and negative levels to row 0, so the index stays inside the
// table.
const Volley& Weapon::volleyFor(const Volley (&table)[11], int level) {
    if (level >= MAX_POWER_LEVEL)
        return table[TOP_ROW];
    return table[std::clamp(level, 0, SHARED_ROW)];
}

double Weapon::shotHeading(double angle) {
    // Straight up, turned by the row's angle, kept in single precision as
    // every stored heading is.
    constexpr double PI = 3.14159265358979323846;
    // Angle 0 becomes -pi/2, whose sine of -1 reduces y and so moves the shot up. Angle +45
    // becomes -pi/4, up and to the right.
    return static_cast<double>(static_cast<float>((angle - 90.0) * PI / 180.0));
}

void Weapon::fireVolley(const Volley (&table)[11], ResourceHandle* sound,
                        Projectile* (*makeShot)(int, double, double, double, int)) {
    ContextGame& game = runningGame();
    const PlayerShip* ship = game.pPlayerData[playerIndex]->pShip;
    double x = ship->x;
    double y = ship->y;
    // Stamped from the scene clock: a volley at 10.0 with a cooldown of 0.15 allows the next from
    // 10.15.
    readyTime = game.sceneTime + cooldown;
    sound->playAt(x);
    const Volley& volley = volleyFor(table, power);
    for (int i = 0; i < volley.count; ++i) {
        const VolleyShot& shot = volley.shots[i];
        // Offsets apply to the one ship position read above: with the ship at x 300, offsets -8
        // and +8 start shots at 292 and 308.
        game.pPlayerShots->append(makeShot(playerIndex, x + shot.dx, y + shot.dy, shotHeading(shot.angle), shot.power));
    }
}
