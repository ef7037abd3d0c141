// A game played from the main menu with real input: Save the World, the
// player selection, flying and firing, the pause and its Quit, and a game
// that ends with its row in the Hall of Fame.
#include "game/play/display/PlayFixture.h"

#include "engine/core/config/ResourceManager.h"
#include "engine/media/drawing/Texture.h"
#include "frontend/screens/ContextHallOfFame.h"
#include "frontend/screens/ContextLogo.h"
#include "frontend/screens/ContextMessageBox.h"
#include "frontend/widgets/MenuItemButton.h"
#include "game/scenes/ContextCutscene.h"
#include "game/scenes/ContextIntro.h"
#include "game/scenes/ContextNewGame.h"
#include "game/scenes/ContextPause.h"
#include "game/scenes/ContextSolarMap.h"
#include "game/scenes/Cutscene0.h"
#include "game/ships/PlayerShip.h"
#include "platform/dinput8/DikCodes.h"

#include <algorithm>
#include <functional>

using namespace gametest;

namespace {

// Drives the whole program by frames, feeding it keys and clicks, and checks which context ends up
// on top of the stack. startAndJoin builds on startAtTheMenu and passTheMap: it opens a game,
// closes the map, joins player 0 and waits until that player is flying. It also fills the
// fixture's play pointer, which startPlay sets in other tests. That pointer is good only while the
// game lives, so what happens after the end is read from game->pGame or from a WeakLink set
// beforehand.
class PlayThrough : public PlayFixture {
protected:
    // The program up to its main menu, with a named player.
    void startAtTheMenu() {
        // Set before startGame, which runs the start-up this hook belongs to. The Hall of Fame
        // test later finds its row by this name.
        afterBind = [this] { game->profiles.addProfile("Ann"); };
        startGame(25);
        // The logo and the intro are told to finish instead of being played out. The limit of 400
        // frames, 16 seconds at 25 a second, turns a menu that never comes into a failure instead
        // of a hang.
        for (int i = 0; i < 400 && !dynamic_cast<ContextNewGame*>(top()); ++i) {
            if (auto* logo = dynamic_cast<ContextLogo*>(top()))
                logo->bFinished = true;
            if (auto* intro = dynamic_cast<ContextIntro*>(top()))
                intro->bFinished = true;
            frame();
        }
        ASSERT_NE(dynamic_cast<ContextNewGame*>(top()), nullptr);
        game->contextManager->overlay->value = 0;
    }
    // The solar map shown first, above the player selection: over at once.
    void passTheMap() {
        ASSERT_NE(dynamic_cast<ContextSolarMap*>(top()), nullptr)
            << "the flight to the first planet comes first";
        top()->bFinished = true;
        frames(2);
    }
    // Checks before each frame, so a condition that already holds costs no frame, and once more
    // after the last one: a limit of 10 allows 10 frames and 11 checks.
    bool framesUntil(const std::function<bool()>& condition, int limit = 400) {
        for (int i = 0; i < limit; ++i) {
            if (condition())
                return true;
            frame();
        }
        return condition();
    }
    // Save the World, then player 0 joins with its fire key.
    void startAndJoin() {
        startAtTheMenu();
        clickAt(0, 0);
        frames(2);
        play = dynamic_cast<ContextGame*>(game->pGame);
        ASSERT_NE(play, nullptr) << "Save the World starts a game";
        passTheMap();
        ASSERT_NE(dynamic_cast<Cutscene0*>(top()), nullptr) << "the player selection comes first";
        // The game starts out marked as finished, and joining clears the mark. If the selection
        // closes without a join, the play context therefore ends as soon as it is on top.
        EXPECT_TRUE(play->bFinished) << "until somebody joins";
        tapKey(DIK_SPACE);
        EXPECT_FALSE(play->bFinished);
        ASSERT_TRUE(framesUntil([&] { return top() == play; }));
        // Being on top is not enough: the player still has to get through the respawn delay before
        // the ship can be steered.
        ASSERT_TRUE(framesUntil([&] { return player(0).state == PlayerData::PLAYING; }));
        EXPECT_EQ(player(1).state, PlayerData::NOT_JOINED);
    }
    int count(ObjectList* list) {
        int n = 0;
        for (BasicLink* link = list->first; link; link = link->next)
            ++n;
        return n;
    }
    // Searches the whole stack and not just its top, so a second pause lying under the first would
    // be counted too.
    int pauses() {
        int n = 0;
        for (BasicLink* link = game->contextManager->first; link; link = link->next)
            n += dynamic_cast<ContextPause*>(static_cast<QelBase*>(link)) != nullptr;
        return n;
    }
};

TEST_F(PlayThrough, ANobodyGameEndsWithItsScenes) {
    startAtTheMenu();
    clickAt(0, 0);
    frames(2);
    // The weak link can still be asked once the context is deleted, when a plain pointer would
    // dangle.
    WeakLink link;
    link.set(game->pGame);
    ASSERT_NE(link.target, nullptr);
    passTheMap();
    top()->bFinished = true; // the selection closes with nobody joined
    frames(3);
    EXPECT_EQ(link.target, nullptr) << "the play context goes with it";
    EXPECT_EQ(game->pGame, nullptr);
    EXPECT_NE(dynamic_cast<ContextNewGame*>(top()), nullptr);
}

// Only the menus draw the title and the buttons: a game in play runs
// without their device textures, and they are made again once it has ended.
// The game's own images are made as a game draws them and given back when
// it ends.
TEST_F(PlayThrough, TheMenusOwnImagesAreGivenBackWhileAGameRunsAndTheGamesOwnWhenItEnds) {
    auto texture = [](const char* name) {
        return static_cast<Texture*>(qel->pResourceManager->find(name, true));
    };
    const char* menuImages[] = {"logo", "gui-game-button", "mousePointer"};
    const char* drawnInPlay[] = {"bmp_HUD", "bmp_heart"};
    startAndJoin();
    for (const char* name : menuImages)
        EXPECT_TRUE(texture(name)->isParked()) << name;
    EXPECT_FALSE(texture("bmp_sky")->isParked()) << "the sky is the menus' too";
    for (const char* name : drawnInPlay)
        EXPECT_FALSE(texture(name)->isParked()) << name;
    EXPECT_TRUE(texture("bmp_vorlackBoss")->isParked()) << "not drawn yet";
    // Ends the game by its flag alone, without the pause or a lost ship, so only the change of
    // images is tested here.
    play->bFinished = true;
    frames(3);
    ASSERT_EQ(game->pGame, nullptr);
    for (const char* name : menuImages)
        EXPECT_FALSE(texture(name)->isParked()) << name;
    for (const char* name : drawnInPlay)
        EXPECT_TRUE(texture(name)->isParked()) << name;
}

TEST_F(PlayThrough, AJoinedPlayerFliesAndFiresWithTheBoundKeys) {
    startAndJoin();
    PlayerShip* ship = player(0).pShip;
    frames(20);
    // Taken after the ship has had 20 frames to itself, so that the difference comes from the key.
    int before = ship->targetX;
    keyEvent(DIK_RIGHT, true);
    frames(5);
    keyEvent(DIK_RIGHT, false);
    frames(2);
    EXPECT_GT(ship->targetX, before + 20) << "the right arrow steers right";
    int shots = count(play->pPlayerShots);
    int volleys = player(0).shotsThisWave;
    tapKey(DIK_SPACE);
    // A volley may put several shots into the list, so the list only has to grow, while the volley
    // counter must rise by exactly one.
    EXPECT_GT(count(play->pPlayerShots), shots) << "Space fires a volley";
    EXPECT_EQ(player(0).shotsThisWave, volleys + 1);
}

TEST_F(PlayThrough, EscapeAndAFocusLossPauseOnceAndQuitWithYesReturnsToTheMenu) {
    startAndJoin();
    tapKey(DIK_ESCAPE);
    ASSERT_EQ(pauses(), 1);
    ASSERT_NE(dynamic_cast<ContextPause*>(top()), nullptr);
    clickAt(0, 0); // Resume
    frames(2);
    ASSERT_EQ(top(), play);

    // Four frames without focus give the program four chances to open a pause; only the first may
    // do so.
    qel->bWindowActive = false;
    frames(4);
    EXPECT_EQ(pauses(), 1) << "one pause for the whole focus loss";
    qel->bWindowActive = true;
    frames(1);

    // Set while the game still exists, because Quit deletes the context that play points to.
    WeakLink link;
    link.set(play);
    clickAt(0, -40); // Quit game
    frames(2);
    auto* box = dynamic_cast<ContextMessageBox*>(top());
    ASSERT_NE(box, nullptr) << "Quit asks first";
    // The button's position is relative to its box, so the two are added to get the point to
    // click.
    clickAt(box->position.x + box->pButton1->position.x, box->position.y + box->pButton1->position.y);
    frames(3);
    EXPECT_EQ(link.target, nullptr);
    EXPECT_EQ(game->pGame, nullptr);
    EXPECT_NE(dynamic_cast<ContextNewGame*>(top()), nullptr);
}

TEST_F(PlayThrough, AFinishedGameEntersItsRowInTheHallOfFameAndHighlightsIt) {
    startAndJoin();
    // Passing 1000000 brings an extra life and its 50000 points, making 1284560. The lives are set
    // to 1 only afterwards, or the extra life would keep the game going.
    player(0).addScore(1234560);
    player(0).lives = 1;
    player(0).shipDestroyed();
    ASSERT_EQ(play->state, ContextGame::GAME_OVER);
    ASSERT_TRUE(framesUntil([&] { return play->state == ContextGame::END_OF_GAME; }, 200));
    frames(3);
    const GlobalData& record = game->gameData;
    auto row = std::find_if(std::begin(record.highscores), std::end(record.highscores),
                            [](const HighscoreEntry& e) { return std::string(e.name) == "Ann"; });
    ASSERT_NE(row, std::end(record.highscores));
    EXPECT_EQ(row->score, 1234560 + 50000) << "with the extra life's popup";
    // One nonzero byte is enough to show that the row's tag was filled in.
    bool bSigned =
        std::any_of(std::begin(row->tag), std::end(row->tag), [](std::uint8_t b) { return b != 0; });
    EXPECT_TRUE(bSigned) << "cheats were not allowed";
    EXPECT_EQ(game->profiles.highlightSlot, static_cast<int>(row - std::begin(record.highscores)));

    // The end screen first, then the Hall of Fame, then the menu.
    ASSERT_NE(dynamic_cast<ContextCutscene*>(top()), nullptr);
    EXPECT_TRUE(top()->bSkippable);
    tapKey(DIK_SPACE);
    ASSERT_TRUE(framesUntil([&] { return dynamic_cast<ContextHallOfFame*>(top()) != nullptr; }, 10));
    // The end screen is gone, but the finished game stays in the stack while another context
    // covers it.
    EXPECT_NE(game->pGame, nullptr) << "finished, under the Hall of Fame";
    tapKey(DIK_ESCAPE);
    frames(3);
    EXPECT_EQ(game->pGame, nullptr) << "popped once it is the top again";
    EXPECT_NE(dynamic_cast<ContextNewGame*>(top()), nullptr);
}

} // namespace
