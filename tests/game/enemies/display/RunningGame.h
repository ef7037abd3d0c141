#pragma once
// A running game for the enemies' and pickups' tests: the program started
// with the game bound, and a play context made the game's running game
// without being pushed, so a test drives its objects directly. The game
// global deletes it at shutdown.
#include "game/core/display/GameFixture.h"

#include "game/core/ObjectList.h"
#include "game/effects/ScorePopup.h"
#include "game/play/ContextGame.h"
#include "game/play/PlayerData.h"
#include "game/play/PlayerHud.h"

#include <vector>

namespace gametest {

class RunningGame : public GameFixture {
protected:
    void startPlay() {
        startGame();
        play = new ContextGame();
        game->pGame = play;
        // Kills late in a wave with the first kill taken: no kill bonus
        // mixes into the scores the tests read.
        play->sceneTime = 100;
        play->waveStartTime = 0;
        play->bFirstKillPending = false;
    }
    void join(int player) { play->pPlayerData[player]->changeState(PlayerData::PLAYING, 0.0); }
    PlayerData& player(int p) { return *play->pPlayerData[p]; }
    std::vector<ScorePopup*> popups(int p) {
        std::vector<ScorePopup*> found;
        for (BasicLink* l = play->pHud[p]->popups.first; l; l = l->next)
            if (auto* popup = dynamic_cast<ScorePopup*>(l))
                found.push_back(popup);
        return found;
    }
    static int count(ObjectList* list) {
        int n = 0;
        for (BasicLink* l = list->first; l; l = l->next)
            n += !l->bDead;
        return n;
    }
    template <class T> static int countOf(ObjectList* list) {
        int n = 0;
        for (BasicLink* l = list->first; l; l = l->next)
            n += dynamic_cast<T*>(l) != nullptr;
        return n;
    }

    ContextGame* play = nullptr;
};

} // namespace gametest
