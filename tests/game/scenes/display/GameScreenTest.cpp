// A game screen on the running program: sky and sprites read back from the
// back buffer, the overlay on entry, and the pause menu over it driven by
// clicks and keys.
#include "game/core/display/GameFixture.h"

#include "engine/core/objects/WeakLink.h"
#include "frontend/screens/ContextMessageBox.h"
#include "frontend/stack/TransitionOverlay.h"
#include "frontend/widgets/MenuItemButton.h"
#include "game/core/SpriteObject.h"
#include "game/core/SurfaceChain.h"
#include "game/effects/Sky.h"
#include "game/scenes/ContextPause.h"
#include "game/scenes/ContextScene.h"
#include "platform/dinput8/DikCodes.h"

using namespace gametest;

namespace {

constexpr UColor SPRITE = 0xFFFF00FFu;

// Stands in for the play context: the sky and one sprite, no pointer.
class TestScreen : public ContextScene {
public:
    TestScreen() {
        bHideFps = true;
        addChild(new Sky(true));
        sprite = new SpriteObject(100, 50, gameGlobal()->bmp_vorlack[0]->getSurf(0));
        addChild(sprite);
    }
    // As the play context does: the running game is gone with it.
    ~TestScreen() override {
        if (gameGlobal()->pGame == this)
            gameGlobal()->pGame = nullptr;
    }
    SpriteObject* sprite;
};

class GameScreen : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        textures["bmp_vorlack_0"] = [] { return solidTexture(8, 40, 40, SPRITE); };
    }
    TestScreen* startScreen() {
        startGame();
        auto* screen = new TestScreen();
        screen->bDeleteWhenPopped = true;
        game->pGame = screen;
        game->contextManager->pushContext(screen);
        frames(2);
        game->contextManager->overlay->value = 0; // whatever start-up left
        frames(2);
        return screen;
    }
    bool paused() { return dynamic_cast<ContextPause*>(top()) != nullptr; }
};

// Pixels the sky covers: not the screen's black and not the sprite.
int skyPixels(const MemoryImageFile& image) {
    int n = 0;
    for (int i = 0; i < image.width * image.height; ++i) {
        std::uint32_t rgb = image.pImageData[i].argb & 0xFFFFFFu;
        n += rgb != 0 && rgb != SPRITE.rgb();
    }
    return n;
}

TEST_F(GameScreen, ShowsTheSkyAndTheSpritesOverIt) {
    TestScreen* screen = startScreen();
    ASSERT_EQ(top(), screen);
    auto image = backBuffer();
    // The 40-pixel sprite's anchor (its centre) at game (100, 50).
    EXPECT_EQ(pixel(*image, 100, 50), SPRITE.rgb());
    EXPECT_EQ(pixel(*image, 80, 30), SPRITE.rgb());
    EXPECT_EQ(pixel(*image, 119, 69), SPRITE.rgb());
    EXPECT_NE(pixel(*image, 78, 28), SPRITE.rgb());
    EXPECT_NE(pixel(*image, 121, 71), SPRITE.rgb());
    EXPECT_GT(skyPixels(*image), 640 * 480 * 9 / 10) << "the sky covers the field";
    // Relative to the camera; the sky follows it and still covers the field.
    game->cameraX = 50;
    frame();
    image = backBuffer();
    EXPECT_EQ(pixel(*image, 50, 50), SPRITE.rgb());
    EXPECT_NE(pixel(*image, 100 + 25, 50), SPRITE.rgb());
    EXPECT_GT(skyPixels(*image), 640 * 480 * 9 / 10);
}

TEST_F(GameScreen, EnteringWithFadeInCoversAndClears) {
    TestScreen* screen = startScreen();
    TransitionOverlay* overlay = game->contextManager->overlay;
    screen->bFadeIn = true;
    screen->onEnter(false);
    EXPECT_EQ(overlay->value, 1.0f);
    EXPECT_EQ(overlay->target, 0.0f);
    frames(25); // one second at 25 frames a second: halfway
    EXPECT_NEAR(overlay->value, 0.5f, 0.05f);
    // Without fade-in an overlay still clearing keeps clearing.
    screen->bFadeIn = false;
    float before = overlay->value;
    screen->onEnter(false);
    EXPECT_EQ(overlay->value, before);
    EXPECT_EQ(overlay->target, 0.0f);
    frame();
    EXPECT_LT(overlay->value, before);
}

TEST_F(GameScreen, ResumeAndEscapeReturnToTheGameAndOnlyOnePauseIsEverPushed) {
    TestScreen* screen = startScreen();
    for (int way = 0; way < 2; ++way) {
        ContextPause::pauseGame(screen);
        ContextPause::pauseGame(screen); // a second request while one is pending
        frame();
        ASSERT_TRUE(paused());
        WeakLink pause; // clears when the pause screen is deleted
        pause.set(top());
        ContextPause::pauseGame(screen); // not over the pause screen either
        frame();
        if (way == 0)
            clickAt(0, 0); // Resume
        else
            tapKey(DIK_ESCAPE);
        frames(2);
        EXPECT_EQ(top(), screen) << (way == 0 ? "Resume" : "Escape") << ": one always suffices";
        EXPECT_EQ(pause.target, nullptr) << "the pause screen is deleted when popped";
    }
    EXPECT_FALSE(screen->bFinished);
}

TEST_F(GameScreen, QuitAsksFirstAndYesEndsTheGameWithThePause) {
    TestScreen* screen = startScreen();
    WeakLink gameLink;
    gameLink.set(screen);
    const int answers[] = {1, 0}; // No, then Yes
    for (int answer : answers) {
        ContextPause::pauseGame(screen);
        frame();
        ASSERT_TRUE(paused());
        clickAt(0, -40); // Quit game
        frames(2);
        auto* box = dynamic_cast<ContextMessageBox*>(top());
        ASSERT_NE(box, nullptr) << "Quit asks first";
        MenuItemButton* button = answer == 0 ? box->pButton1 : box->pButton2;
        clickAt(box->position.x + button->position.x, box->position.y + button->position.y);
        frames(3);
        if (answer == 1) {
            ASSERT_TRUE(paused()) << "No keeps the pause screen";
            tapKey(DIK_ESCAPE);
            frames(2);
            ASSERT_EQ(top(), screen);
        }
    }
    EXPECT_EQ(gameLink.target, nullptr) << "Yes ends the game screen below";
    EXPECT_FALSE(paused());
}

} // namespace
