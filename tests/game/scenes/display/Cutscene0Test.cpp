// The player selection of a game started on the running program: pressed
// fire keys join the players, the scene cannot be skipped, and it ends when
// the first fighter that joined has flown off the top.
#include "game/core/display/GameFixture.h"

#include "game/effects/TimedLabel.h"
#include "game/play/ContextGame.h"
#include "game/play/PlayerData.h"
#include "game/scenes/Cutscene0.h"
#include "game/ships/FighterIntro.h"
#include "game/ships/Ship.h"
#include "platform/dinput8/DikCodes.h"

#include <vector>

using namespace gametest;

namespace {

class PlayerSelection : public GameFixture {
protected:
    ContextGame* startPlay() {
        startGame();
        auto* play = new ContextGame();
        play->start();
        frames(2);
        // The flight to the first planet is shown first, above the selection.
        top()->bFinished = true;
        frames(2);
        return play;
    }
    int fireKey(int player) { return game->gameData.keyBindings[Ship::ACTION_FIRE][player]; }
    // The scene's picture, which no other screen of play shows.
    static Texture* burgerJoint() {
        return static_cast<Texture*>(qel->pResourceManager->find("bmp_burgerJoint", true));
    }
    // Frames until the scene has gone, at most n.
    int framesUntilGone(Context* scene, int n) {
        for (int i = 0; i < n; ++i) {
            if (top() != scene)
                return i;
            frame();
        }
        return n;
    }
};

TEST_F(PlayerSelection, ShowsTheBurgerJointTheTwoFightersAndTheTexts) {
    ContextGame* play = startPlay();
    auto* scene = dynamic_cast<Cutscene0*>(top());
    ASSERT_NE(scene, nullptr);
    EXPECT_FALSE(scene->bSkippable);
    EXPECT_TRUE(scene->bDeleteWhenPopped);
    EXPECT_EQ(scene->pPreContext, &scene->sky);
    EXPECT_FALSE(burgerJoint()->isParked()) << "held while the scene shows it";
    std::vector<int> fighters;
    std::vector<std::string> texts;
    for (BasicLink* l = scene->first; l; l = l->next) {
        if (auto* f = dynamic_cast<FighterIntro*>(l))
            fighters.push_back(f->playerIndex);
        if (auto* label = dynamic_cast<TimedLabel*>(l))
            texts.push_back(label->text);
    }
    EXPECT_EQ(fighters, (std::vector<int>{0, 1}));
    EXPECT_EQ(texts, (std::vector<std::string>{"start your engines!", "select players by pressing fire"}));
    EXPECT_TRUE(play->bFinished) << "nobody has joined yet";
}

TEST_F(PlayerSelection, FireJoinsAPlayerAndTheFirstFighterOffTheTopEndsTheScene) {
    ContextGame* play = startPlay();
    Context* scene = top();
    ASSERT_NE(dynamic_cast<Cutscene0*>(scene), nullptr);
    tapKey(fireKey(1));
    EXPECT_EQ(top(), scene) << "fire joins, it does not skip the scene";
    EXPECT_FALSE(play->bFinished);
    EXPECT_TRUE(play->pPlayerData[1]->isActive());
    EXPECT_FALSE(play->pPlayerData[0]->hasJoined());
    // A second to take off, then the climb off the top at 7 pixels an update.
    int gone = framesUntilGone(scene, 400);
    EXPECT_GT(gone, 25);
    EXPECT_LT(gone, 400);
    EXPECT_EQ(top(), play);
    EXPECT_TRUE(burgerJoint()->isParked()) << "let go when the scene ends";
    EXPECT_FALSE(play->pPlayerData[0]->hasJoined()) << "player 0 never pressed fire";
}

TEST_F(PlayerSelection, OtherKeysAndClicksDoNotSkipIt) {
    startPlay();
    Context* scene = top();
    tapKey(DIK_SPACE == fireKey(0) || DIK_SPACE == fireKey(1) ? DIK_F1 : DIK_SPACE);
    mouseButton(true, SDL_BUTTON_RIGHT);
    frame();
    mouseButton(false, SDL_BUTTON_RIGHT);
    frames(30);
    EXPECT_EQ(top(), scene);
}

} // namespace
