#pragma once
// A play context on the running program with stand-in resources, and the
// means to drive it: whole frames of the program, or steps of exactly one
// nominal frame period of the play context alone (its tick and its script),
// so that the director's delays and the bonuses' clocks replay exactly.
#include "game/core/display/GameFixture.h"

#include "engine/core/engine/QelRandom.h"
#include "frontend/stack/ContextManager.h"
#include "frontend/stack/TransitionOverlay.h"
#include "game/core/ObjectList.h"
#include "game/effects/ScorePopup.h"
#include "game/play/ContextGame.h"
#include "game/play/PlayerData.h"
#include "game/play/PlayerHud.h"
#include "localisation/Language.h"

#include <string>
#include <vector>

namespace gametest {

constexpr double STEP = 0.04;
constexpr std::uint32_t PLAY_SEED = 4242;

struct PopupSeen {
    std::string title;
    int points;
    int hudFrame;
    bool operator==(const PopupSeen&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const PopupSeen& p) {
    return out << "{" << p.title << ", " << p.points << ", frame " << p.hudFrame << "}";
}

class PlayFixture : public GameFixture {
protected:
    // The program, then a play context pushed as the running game. It is not
    // started: the test runs the director and joins the players itself.
    ContextGame* startPlay(int framesPerSecond = 25) {
        startGame(framesPerSecond);
        play = new ContextGame();
        game->pGame = play;
        game->contextManager->pushContext(play);
        frames(2);
        game->contextManager->overlay->value = 0;
        game->contextManager->overlay->target = 0;
        qelSrand(PLAY_SEED);
        return play;
    }
    // n steps of one frame period of the play context's clock.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            play->time += STEP;
            play->tickContents(play->time, STEP);
            play->renderContents();
        }
    }
    // Steps until the director enters the state (at most the seconds);
    // returns the scene time it took.
    double stepUntilState(int state, double seconds = 20.0) {
        double from = play->sceneTime;
        for (int i = 0; i < seconds / STEP + 1 && play->state != state; ++i)
            step();
        EXPECT_EQ(play->state, state);
        return play->sceneTime - from;
    }
    // Steps into the spawn state and takes away what the wave spawned, as if
    // it had been shot down at once.
    double stepUntilSpawnedAndCleared(double seconds = 20.0) {
        double took = stepUntilState(ContextGame::SPAWN, seconds);
        play->pEnemies->deleteChildren();
        return took;
    }
    // The player joins and is playing after the respawn delay.
    void join(int player) {
        play->pPlayerData[player]->changeState(PlayerData::RESPAWNING, 0.0);
        while (play->pPlayerData[player]->state != PlayerData::PLAYING)
            step();
    }
    PlayerData& player(int i) { return *play->pPlayerData[i]; }
    // The popups waiting in the player's HUD, oldest first.
    std::vector<PopupSeen> popups(int i) {
        std::vector<PopupSeen> seen;
        for (BasicLink* link = play->pHud[i]->popups.first; link; link = link->next)
            if (auto* popup = dynamic_cast<ScorePopup*>(static_cast<QelBase*>(link)))
                seen.push_back({popup->title, popup->points, popup->hudFrame});
        return seen;
    }
    void clearPopups() {
        for (PlayerHud* hud : play->pHud)
            hud->popups.deleteChildren();
    }
    static std::string text(StringId id) { return qel->pLanguage->getString(id); }

    ContextGame* play = nullptr;
};

} // namespace gametest
