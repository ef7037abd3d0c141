#pragma once
// The running program with a play context that is the game's current one
// but not on the screen stack: a plain screen is the top, so frames read the
// input (real key events) and draw nothing of the game, and the tests update
// the ships, weapons, shots and enemies themselves, one update at a time.
// The generator is seeded and the frame period fixed at 25 frames a second.
#include "game/core/display/GameFixture.h"

#include "engine/core/engine/QelRandom.h"
#include "engine/core/objects/ChildIterator.h"
#include "game/core/ObjectList.h"
#include "game/core/SurfaceChain.h"
#include "game/effects/ScorePopup.h"
#include "game/enemies/Enemy.h"
#include "game/play/ContextGame.h"
#include "game/play/PlayerData.h"
#include "game/play/PlayerHud.h"
#include "game/ships/PlayerShip.h"
#include "game/ships/Weapon.h"
#include "platform/dinput8/DikCodes.h"

#include <vector>

namespace gametest {

constexpr std::uint32_t SHIPS_SEED = 4242;

class ShipsWorld : public GameFixture {
protected:
    void TearDown() override {
        if (game && game->pGame) {
            delete game->pGame;
            game->pGame = nullptr;
        }
        GameFixture::TearDown();
    }

    // Starts the program, makes the play context and lets player 0 (and
    // player 1 when asked) play, with its ship at rest at (320, 400).
    void startWorld(bool bTwoPlayers = false, int difficulty = 0) {
        startGame();
        game->gameData.difficulty = difficulty;
        GlobalData& record = game->gameData;
        const int keys[2][6] = {{DIK_LEFT, DIK_RIGHT, DIK_UP, DIK_DOWN, DIK_SPACE, DIK_B},
                                {DIK_A, DIK_D, DIK_W, DIK_S, DIK_LCONTROL, DIK_Q}};
        for (int action = 0; action < 6; ++action)
            for (int p = 0; p < 2; ++p)
                record.keyBindings[action][p] = keys[p][action];
        stage = new Context();
        stage->bHideFps = true;
        stage->bDeleteWhenPopped = true;
        game->contextManager->pushContext(stage);
        frames(2);
        qelSrand(SHIPS_SEED);
        play = new ContextGame();
        game->pGame = play;
        for (int p = 0; p < (bTwoPlayers ? 2 : 1); ++p) {
            player(p)->changeState(PlayerData::PLAYING, 0.0);
            placeShip(p, 320, 400);
        }
    }

    PlayerData* player(int p) { return play->pPlayerData[p]; }
    PlayerShip* ship(int p) { return play->pPlayerData[p]->pShip; }

    void placeShip(int p, int x, int y) {
        PlayerShip* s = ship(p);
        s->x = s->targetX = x;
        s->y = s->targetY = y;
        s->velX = s->velY = 0;
        s->bank = 4;
        s->protectionFrames = 0;
    }

    // A plain enemy with a centred 16 x 16 frame (a collision circle of
    // radius 8).
    Enemy* addEnemy(double x, double y, int hitPoints = 100000) {
        auto* enemy = new Enemy();
        enemy->setPosition(x, y);
        enemy->pSurface = game->bmp_vorlackIntro40->getSurf(0);
        enemy->hitPoints = hitPoints;
        play->pEnemies->append(enemy);
        return enemy;
    }

    template <class T = GameObject> static std::vector<T*> children(ObjectList* list) {
        std::vector<T*> out;
        ChildIterator it(list, 0);
        for (it.advance(); !it.bDone; it.advance())
            out.push_back(static_cast<T*>(it.current));
        return out;
    }
    std::vector<ScorePopup*> popups(int p) { return children<ScorePopup>(&play->pHud[p]->popups); }

    // Keys held from now on (down) or released, read by the next frame.
    void hold(int dik) { keyEvent(dik, true); }
    void release(int dik) { keyEvent(dik, false); }
    // One frame of input, then one update of the player's ship.
    void step(int p = 0) {
        frame();
        ship(p)->update();
    }

    Context* stage = nullptr;
    ContextGame* play = nullptr;
};

} // namespace gametest
