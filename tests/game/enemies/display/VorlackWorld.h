#pragma once
// A play context on the running program with stand-in resources, not
// started: the test sets the system and stage, makes or spawns the enemies
// and drives them itself, one update and one tick of a nominal frame period
// at a time, with the generator seeded so that the draws replay.
#include "game/core/display/GameFixture.h"

#include "engine/core/engine/QelRandom.h"
#include "game/core/ObjectList.h"
#include "game/play/ContextGame.h"
#include "game/play/PlayerData.h"
#include "game/ships/PlayerShip.h"
#include "localisation/Language.h"

#include <string>

namespace gametest {

constexpr double STEP = 0.04;
constexpr std::uint32_t VORLACK_SEED = 777;

class VorlackWorld : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        startGame();
        play = new ContextGame();
        // The game global deletes it at shutdown.
        game->pGame = play;
        // No early-bird bonus muddles the points of a kill.
        play->waveStartTime = -100;
        qelSrand(VORLACK_SEED);
    }

    void setSystem(int system, int stage = 0) {
        play->system = system;
        play->stage = stage;
        play->wave = system * 10 + stage + 1;
    }
    // The player is playing, its ship at (x, y).
    PlayerShip& joinAt(int player, double x, double y) {
        play->pPlayerData[player]->changeState(PlayerData::PLAYING, 0.0);
        PlayerShip& ship = *play->pPlayerData[player]->pShip;
        ship.x = x;
        ship.y = y;
        return ship;
    }
    // One frame of the enemy's own: its update, then its state timer.
    template <class E>
    void step(E& enemy, int n = 1) {
        for (int i = 0; i < n; ++i) {
            enemy.update();
            enemy.tick(0, STEP);
        }
    }
    // The enemies, shots, pickups or effects of a list that are a T.
    template <class T>
    static int count(const ObjectList* list) {
        int n = 0;
        for (BasicLink* link = list->first; link; link = link->next)
            if (dynamic_cast<T*>(static_cast<QelBase*>(link)) && !static_cast<QelBase*>(link)->bDead)
                ++n;
        return n;
    }
    template <class T>
    static T* firstOf(const ObjectList* list) {
        for (BasicLink* link = list->first; link; link = link->next)
            if (auto* item = dynamic_cast<T*>(static_cast<QelBase*>(link)))
                return item;
        return nullptr;
    }
    static int size(const ObjectList* list) {
        int n = 0;
        for (BasicLink* link = list->first; link; link = link->next)
            ++n;
        return n;
    }
    void clearLists() {
        for (ObjectList* list : {play->pEnemies, play->pEnemyShots, play->pPickups, play->pFrontEffects})
            list->deleteChildren();
    }

    static std::string text(StringId id) { return qel->pLanguage->getString(id); }

    ContextGame* play = nullptr;
};

} // namespace gametest
