/*
 * Keeps one player's account during a game and turns events into rewards and losses. Kills, food,
 * coins and points come in through separate methods; bonuses leave as popups on a HUD, and their
 * points return through addScore, which watches the threshold for extra lives. A lost ship costs a
 * life and starts a state change, whose timed follow-up brings the ship back. Clock, HUDs, partner
 * and effects are reached through the running play context, so scoring and ship loss need it to
 * exist.
 */
#include "game/play/PlayerData.h"

#include "engine/core/engine/Qel.h"
#include "engine/core/storage/ErrorManager.h"
#include "game/core/GlobalGame.h"
#include "game/core/ObjectList.h"
#include "game/core/ResourceHandle.h"
#include "game/effects/Explosion.h"
#include "game/effects/ScorePopup.h"
#include "game/effects/Sky.h"
#include "game/effects/Smoke.h"
#include "game/play/ContextGame.h"
#include "game/play/PlayerHud.h"
#include "game/ships/PlayerShip.h"
#include "game/ships/WeaponDefault.h"
#include "game/ships/WeaponLaser.h"
#include "game/ships/WeaponNeutron.h"
#include "localisation/Language.h"

#include <cstdint>
#include <limits>

static_assert(PlayerData::WEAPONS == MAXWEAPONS);

namespace {

ContextGame* play() { return static_cast<ContextGame*>(gameGlobal()->pGame); }

const char* text(StringId id) { return qel->pLanguage->getString(id); }

constexpr double FULL_CIRCLE = 6.2831854820251465;

} // namespace

PlayerData::PlayerData(int index) : playerIndex(index) {
    const GlobalData& record = global->gameData;
    bCheats = record.bAllowCheats;
    difficulty = record.difficulty;
    pShip = new PlayerShip(playerIndex);
    pWeapons[0] = new WeaponDefault(playerIndex);
    pWeapons[1] = new WeaponNeutron(playerIndex);
    pWeapons[2] = new WeaponLaser(playerIndex);
    // No current weapon yet: only the sound, no power-up, no popup.
    switchWeapon(0);
}

PlayerData::~PlayerData() {
    delete pShip;
    for (Weapon*& weapon : pWeapons) {
        delete weapon;
        weapon = nullptr;
    }
    pCurrentWeapon = nullptr;
}

void PlayerData::addScore(int points) {
    // Summed in 64 bits because an int addition could overflow before the limits are applied.
    std::int64_t sum = static_cast<std::int64_t>(score) + points;
    if (sum > std::numeric_limits<std::int32_t>::max())
        sum = std::numeric_limits<std::int32_t>::max();
    else if (sum < std::numeric_limits<std::int32_t>::min())
        sum = std::numeric_limits<std::int32_t>::min();
    score = static_cast<int>(sum);
    if (bNoMoreLives || score < nextLifeScore)
        return;
    // The threshold moves before the popup is made, since the popup's points come back into
    // addScore and must meet the new value. With the defaults it climbs to 2147000000; reaching
    // that still grants a life, but another step would pass the int limit, so the flag ends the
    // grants.
    if (nextLifeScore > std::numeric_limits<std::int32_t>::max() - lifeStep)
        bNoMoreLives = true;
    else
        nextLifeScore += lifeStep;
    lives += 1;
    GlobalGame* game = gameGlobal();
    game->wav_extraLife->play();
    play()->pHud[playerIndex]->addPopup(
        new ScorePopup(playerIndex, text(StringId::BONUSEXTRALIFE), "", 50000, 3));
}

void PlayerData::registerKill() {
    ContextGame* context = play();
    double now = context->sceneTime;
    killsThisWave += 1;
    killChain += 1;
    lastKillTime = now;
    if (context->waveStartTime + 3.0 > now) {
        context->pHud[playerIndex]->addPopup(
            new ScorePopup(playerIndex, text(StringId::BONUSEARLYBIRD), "", (context->system + 12) * 1000, 4));
        // Closes the bonus for both players, as the context is shared: at scene time 100 the test
        // becomes 3 > 100. In system 0 the bonus is (0 + 12) * 1000 = 12000 points.
        context->waveStartTime = 0;
    }
    if (context->countActivePlayers() == 2 && context->bFirstKillPending) {
        context->pHud[playerIndex]->addPopup(
            new ScorePopup(playerIndex, text(StringId::BONUSFIRSTKILL), "", 7000, 5));
        context->bFirstKillPending = false;
    }
}

void PlayerData::addFood(int amount) {
    food += amount;
    // Any surplus is dropped: 24 food plus 5 gives one bomb and a counter of 0, not 4.
    if (food >= 25) {
        food = 0;
        bombs += 1;
        gameGlobal()->wav_fanfareBig->play();
    }
}

void PlayerData::addCoins(int n) {
    coins += n;
    if (coins >= 100) {
        gameGlobal()->wav_extraLife->play();
        play()->pHud[playerIndex]->addPopup(
            new ScorePopup(playerIndex, text(StringId::BONUSTREASURE), "", 75000, 4));
        coins = 0;
    }
}

void PlayerData::switchWeapon(int index) {
    // The statement is the assertion's text.
    // clang-format off
    QEL_ASSERT(index>=0 && index<MAXWEAPONS, "PlayerData::switchWeapon");
    // clang-format on
    gameGlobal()->wav_switchweapon->play();
    Weapon* wanted = pWeapons[index];
    if (wanted == pCurrentWeapon)
        wanted->powerUp(1);
    // Copied before the pointer moves, so the new weapon starts at the old one's level. For the
    // weapon already in hand this assigns the value to itself and keeps the power-up.
    if (pCurrentWeapon)
        wanted->power = pCurrentWeapon->power;
    pCurrentWeapon = wanted;
}

void PlayerData::shipDestroyed() {
    if (state != PLAYING || bInvulnerable)
        return;
    ContextGame* context = play();
    GlobalGame* game = gameGlobal();
    context->pFrontEffects->addChild(new Smoke(pShip->x, pShip->y, 50, 3.0, 0.0, FULL_CIRCLE));
    context->pFrontEffects->addChild(new Explosion(pShip->x, pShip->y, 50, 3.0, 0.0, FULL_CIRCLE));
    context->pSky->shakeY = 10;
    game->wav_explosion->play();
    pCurrentWeapon->power /= 2;
    lives -= 1;
    if (lives > 0) {
        changeState(RESPAWNING, 0.0);
        return;
    }
    lives = 0;
    PlayerData* partner = context->pPlayerData[1 - playerIndex];
    // The partner must have at least 2 lives, so lending one leaves it in play: 2 and 0 become 1
    // and 1.
    if (game->gameData.bSharedLives && partner->isActive() && partner->lives > 1) {
        partner->lives -= 1;
        // The partner's life comes back with this player.
        lives = 1;
        changeState(RESPAWNING, 0.0);
        context->pHud[partner->playerIndex]->addPopup(
            new ScorePopup(partner->playerIndex, text(StringId::BONUSLIFEASSIST), "", 50000, 3));
        return;
    }
    changeState(OUT, 0.0);
    if (context->countActivePlayers() == 0)
        context->changeState(ContextGame::GAME_OVER, 0.0);
}

void PlayerData::update() {
    if (state != PLAYING)
        return;
    pShip->update();
    ContextGame* context = play();
    // A chain ends after more than a second without a kill, and only then is it paid: 5 kills give
    // 500 points, 2 give none. While the player respawns this does not run, so an open chain waits
    // for play to resume.
    if (killChain > 0 && lastKillTime + 1.0 < context->sceneTime) {
        if (killChain >= 3)
            context->pHud[playerIndex]->addPopup(
                new ScorePopup(playerIndex, text(StringId::BONUSMULTIKILL), "", killChain * 100, 1));
        killChain = 0;
    }
}

void PlayerData::onStateChange() {
    if (state == RESPAWNING)
        changeState(PLAYING, RESPAWN_DELAY);
    else if (state == PLAYING)
        pShip->respawn();
}
