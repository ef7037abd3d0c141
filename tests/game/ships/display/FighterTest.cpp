// The scene fighters on a running program: the player selection's fighters
// join their players on a fire press and end the scene when the first has
// flown off; the end screen's fighters enter the hall of fame and show the
// places as the table reads once both rows are in.
#include "game/ships/display/ShipsWorld.h"

#include "frontend/global/GlobalData.h"
#include "game/effects/Smoke.h"
#include "game/ships/FighterGameOver.h"
#include "game/ships/FighterIntro.h"

#include <cstring>

using namespace gametest;

namespace {

using Selection = ShipsWorld;

TEST_F(Selection, AFirePressJoinsThePlayerAndTheFirstToLeaveEndsTheScene) {
    startWorld();
    player(0)->changeState(PlayerData::NOT_JOINED, 0.0, true);
    play->bFinished = true;
    auto* scene = new ContextScene();
    scene->bHideFps = true;
    scene->bDeleteWhenPopped = true;
    auto* first = new FighterIntro(0);
    auto* second = new FighterIntro(1);
    scene->addChild(first);
    scene->addChild(second);
    game->contextManager->pushContext(scene);
    frames(3);
    EXPECT_EQ(first->state, FighterIntro::STATE_WAITING);
    EXPECT_EQ(first->SpriteObject::x, 214);
    EXPECT_EQ(second->SpriteObject::x, 427);
    EXPECT_EQ(first->SpriteObject::y, 300);
    EXPECT_FALSE(first->flames[0].bEnabled);

    tapKey(DIK_LCONTROL); // player 1's fire
    EXPECT_EQ(second->state, FighterIntro::STATE_JOINING);
    EXPECT_EQ(first->state, FighterIntro::STATE_WAITING);
    EXPECT_EQ(player(1)->state, PlayerData::RESPAWNING);
    EXPECT_FALSE(play->bFinished) << "a joined player keeps the game going";
    EXPECT_TRUE(second->flames[0].bEnabled);

    // A second later it takes off, with smoke beneath everything.
    frames(26);
    EXPECT_EQ(second->state, FighterIntro::STATE_LEAVING);
    frames(2);
    EXPECT_NE(dynamic_cast<Smoke*>(static_cast<QelBase*>(scene->first)), nullptr);
    double y = second->SpriteObject::y;
    frames(5);
    EXPECT_LT(second->SpriteObject::y, y);
    for (int i = 0; i < 200 && top() == scene; ++i)
        frame();
    EXPECT_NE(top(), scene) << "the scene ended when the fighter had flown off";
    EXPECT_EQ(player(0)->state, PlayerData::NOT_JOINED) << "player 0 never pressed fire";
}

TEST_F(Selection, PlayerZeroAlsoJoinsByMouseButton) {
    startWorld();
    player(0)->changeState(PlayerData::NOT_JOINED, 0.0, true);
    auto* scene = new ContextScene();
    scene->bDeleteWhenPopped = true;
    auto* fighter = new FighterIntro(0);
    scene->addChild(fighter);
    game->contextManager->pushContext(scene);
    frames(2);
    mouseButton(true);
    frame();
    mouseButton(false);
    frame();
    EXPECT_EQ(fighter->state, FighterIntro::STATE_JOINING);
    EXPECT_EQ(player(0)->state, PlayerData::RESPAWNING);
}

class EndScreen : public ShipsWorld {
protected:
    // Enters both players' scores into the default table under the
    // profile's name, as the end screen makes its fighters.
    void enter(const char* profileName, int score0, int score1) {
        if (!play)
            startWorld(true);
        for (FighterGameOver*& f : fighters) {
            delete f;
            f = nullptr;
        }
        game->gameData.resetHighscores();
        std::snprintf(game->profiles.profiles[game->profiles.currentProfile].name, 16, "%s", profileName);
        play->wave = 37;
        player(0)->score = score0;
        player(1)->score = score1;
        game->profiles.highlightSlot = -1;
        fighters[0] = new FighterGameOver(0);
        fighters[1] = new FighterGameOver(1);
    }
    void TearDown() override {
        for (FighterGameOver*& f : fighters) {
            delete f;
            f = nullptr;
        }
        ShipsWorld::TearDown();
    }
    // Runs the fighters until both show their places.
    void arrive() {
        for (int i = 0; i < 400; ++i) {
            for (FighterGameOver* f : fighters)
                if (f) {
                    f->tick(0, 0.04);
                    f->update();
                }
        }
    }
    std::string rowName(int slot) { return game->gameData.highscores[slot].name; }
    FighterGameOver* fighters[2] = {};
};

TEST_F(EndScreen, BothRowsGoInAndThePlacesFollowTheTable) {
    // The default table runs 100000 down to 10000; player 1 places above
    // player 0 and moves player 0's row down one place.
    enter("Alexandrapetrov", 55000, 75000);
    EXPECT_EQ(rowName(3), "Alexandrapetr-2") << "the name cut to 13 characters plus -2";
    EXPECT_EQ(rowName(6), "Alexandrapetrov");
    EXPECT_EQ(game->profiles.highlightSlot, 3) << "the higher of the two rows";
    EXPECT_EQ(game->gameData.highscores[6].wave, 37);
    arrive();
    EXPECT_EQ(fighters[0]->state, FighterGameOver::STATE_SHOWING);
    EXPECT_EQ(fighters[1]->state, FighterGameOver::STATE_SHOWING);
    EXPECT_EQ(fighters[1]->hallOfFameSlot, 3);
    EXPECT_EQ(fighters[0]->hallOfFameSlot, 6) << "seventh place, as the table shows it";
    EXPECT_NEAR(fighters[0]->SpriteObject::y, 240, 1.0);
    EXPECT_NEAR(fighters[1]->SpriteObject::x, 427, 1.0);
}

TEST_F(EndScreen, HighlightRules) {
    struct Case {
        int score0, score1;
        int highlight;
    };
    const Case cases[] = {
        {5000, 55000, -1},  // player 0 did not place: no row is highlighted
        {95000, 5000, 1},   // player 1 did not place
        {35000, 95000, 1},  // both placed, player 1 higher
        {95000, 35000, 1},  // both placed, player 0 higher
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score0);
        enter("Kim", c.score0, c.score1);
        EXPECT_EQ(game->profiles.highlightSlot, c.highlight);
    }
}

TEST_F(EndScreen, APlayerPushedOffTheTableShowsNoPlace) {
    // Player 0 takes the tenth row, player 1's better score pushes it off.
    enter("Kim", 10500, 99000);
    arrive();
    EXPECT_EQ(fighters[0]->hallOfFameSlot, -1);
    EXPECT_EQ(fighters[1]->hallOfFameSlot, 1);
}

TEST_F(EndScreen, RowsAreSignedUnlessCheatsWereAllowed) {
    startWorld(true);
    player(0)->score = 99000;
    player(0)->bCheats = true;
    fighters[0] = new FighterGameOver(0);
    EXPECT_EQ(fighters[0]->hallOfFameSlot, 1);
    const std::uint8_t unsignedTag[HighscoreEntry::TAG_SIZE] = {1};
    EXPECT_EQ(std::memcmp(game->gameData.highscores[1].tag, unsignedTag, sizeof unsignedTag), 0) << "an unsigned row";
    player(1)->score = 99500;
    fighters[1] = new FighterGameOver(1);
    EXPECT_NE(std::memcmp(game->gameData.highscores[1].tag, unsignedTag, sizeof unsignedTag), 0) << "a signed row";
}

} // namespace
