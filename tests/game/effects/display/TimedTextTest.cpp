// Timed labels, timed messages and score popups on a game screen of the
// running program, at the default pace of 25 frames a second.
#include "game/core/display/GameFixture.h"

#include "engine/media/audio/Sound.h"
#include "frontend/stack/TransitionOverlay.h"
#include "game/core/GameObject.h"
#include "game/core/ResourceHandle.h"
#include "game/core/SurfaceChain.h"
#include "game/effects/ScorePopup.h"
#include "game/effects/TimedLabel.h"
#include "game/effects/TimedMessage.h"
#include "game/scenes/ContextScene.h"

#include <vector>

using namespace gametest;

namespace {

// What the game objects after it see of the engine's frame count.
struct FrameProbe : GameObject {
    void update() override { frameCount = qel->frameCount; }
    int frameCount = -1;
};

// A black screen holding nothing but the probe. The probe is added first, so it records the frame
// count in the same frame as the text added later.
class TextScreen : public ContextScene {
public:
    TextScreen() {
        // inkAround() takes a pixel other than black for text, so nothing else may draw on the
        // screen.
        bHideFps = true;
        clearColor = 0xFF000000u;
        probe = new FrameProbe();
        addChild(probe);
    }
    ~TextScreen() override {
        // Clears the global pointer so that it does not outlive the screen, but only while it
        // still points here: a test may already have reset it.
        if (gameGlobal()->pGame == this)
            gameGlobal()->pGame = nullptr;
    }
    FrameProbe* probe;
};

class TimedText : public GameFixture {
protected:
    TextScreen* startScreen() {
        startGame(25);
        screen = new TextScreen();
        // The fixture never deletes the screen itself; popping it from the context stack does.
        screen->bDeleteWhenPopped = true;
        game->pGame = screen;
        game->contextManager->pushContext(screen);
        frames(2);
        // Value and target both go to 0 so that the transition neither covers the text nor starts
        // moving again. The frame after it redraws the back buffer without the overlay.
        game->contextManager->overlay->value = 0;
        game->contextManager->overlay->target = 0;
        frames(1);
        return screen;
    }
    // Whether anything but black lies in the rows around y.
    bool inkAround(int y) {
        auto image = backBuffer();
        // Covers 40 rows, y - 20 to y + 19, so y must lie at least 20 rows inside the image.
        for (int row = y - 20; row < y + 20; ++row)
            for (int x = 0; x < 640; ++x)
                if (pixel(*image, x, row) != 0)
                    return true;
        return false;
    }
    TextScreen* screen = nullptr;
};

TEST_F(TimedText, ALabelShowsForItsSecondsInNominalFramesSteadyOrBlinking) {
    startScreen();
    auto* label = new TimedLabel(game->textLarge, 240);
    screen->addChild(label);

    label->setText("WAVE 1", 2.0, 0);
    int shown = 0;
    // Runs 10 frames longer than the label should last, so a label that stays on too long raises
    // the count above 50.
    for (int i = 0; i < 60; ++i) {
        frame();
        shown += inkAround(240);
    }
    EXPECT_EQ(shown, 50) << "2 seconds at 25 frames a second";

    label->setText("GET READY", 2.0, 2);
    std::vector<bool> seen;
    std::vector<int> counts;
    int updates = 0;
    while (label->timeLeft > 0 && updates < 100) {
        frame();
        ++updates;
        seen.push_back(inkAround(240));
        // The blink follows the engine's frame count and not the label's age, so the count is kept
        // beside what was seen. With a period of 2, frames 0 and 1 show the text, 2 and 3 hide it,
        // 4 and 5 show it again.
        counts.push_back(screen->probe->frameCount);
    }
    EXPECT_EQ(updates, 50) << "the time runs down in hidden phases too";
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], (counts[i] / 2) % 2 == 0) << "engine frame " << counts[i];

    label->setText("GONE", 5.0, 0);
    label->clear();
    frame();
    EXPECT_FALSE(inkAround(240));
}

TEST_F(TimedText, AMessageWaitsItsDelayThenStaysItsDuration) {
    startScreen();
    // 2.6 seconds at 25 frames a second are 65 updates: hidden for updates 0 to 64, shown for 65
    // to 129, gone from 130 on.
    screen->addChild(new TimedMessage(320, 300, StringId::PAUSED, game->textMedium, 2.6, 2.6));
    std::vector<bool> seen;
    for (int i = 0; i < 140; ++i) {
        frame();
        seen.push_back(inkAround(300));
    }
    for (int i = 0; i < 140; ++i)
        EXPECT_EQ(seen[i], i >= 65 && i < 130) << "update " << i;
}

// Places the popup where its HUD would, before each update.
struct HudSlot : GameObject {
    void update() override {
        popup->x = 320;
        popup->y = 240;
        // The popup is no child of the screen, so the slot has to update it. Setting x anew each
        // time makes popup->x - 320 the offset of this update alone, not a running sum.
        popup->update();
        offsets.push_back(popup->x - 320);
    }
    ScorePopup* popup = nullptr;
    std::vector<double> offsets;
};

TEST_F(TimedText, APopupSlidesInFromItsPlayersEdgeAndBleepsWhenMade) {
    startScreen();
    auto* bleep = static_cast<Sound*>(game->wav_shortBleep->pResource);
    for (int player = 0; player < 2; ++player) {
        double before = bleep->lastPlayTime;
        // Lets time pass, so that a new bleep gets a play time strictly later than the last one.
        frames(2);
        auto* slot = new HudSlot();
        slot->popup = new ScorePopup(player, "SKILL", "", 15000, 1);
        EXPECT_GT(bleep->lastPlayTime, before) << "made with a bleep";
        // With no text given, the value is written with a thousands separator.
        EXPECT_EQ(slot->popup->valueText, "15,000");
        EXPECT_EQ(slot->popup->pSurface, game->bmp_HUD->getSurf(1));
        screen->addChild(slot);
        frames(9);
        double side = player == 0 ? -1 : 1;
        std::vector<double> expected;
        // The offset halves and drops its fraction, 25 to 12 and 3 to 1, until it reaches 0.
        // Player 0 has the negative side; its last offsets may be -0.0, which compares equal to 0.
        for (double offset : {100, 50, 25, 12, 6, 3, 1, 0, 0})
            expected.push_back(offset * side);
        EXPECT_EQ(slot->offsets, expected) << "player " << player;
        EXPECT_FALSE(slot->popup->bDead);
        delete slot->popup;
        // The slot still points at the deleted popup. Marking it dead before the next frame keeps
        // it from updating that pointer.
        slot->bDead = true;
    }
    // A value of 0 without a text stays blank instead of showing "0"; a given text, as below,
    // replaces the number.
    ScorePopup empty(0, "TEAM", "", 0, 5);
    EXPECT_EQ(empty.valueText, "");
    ScorePopup given(1, "LIFE", "1UP", 5000, 3);
    EXPECT_EQ(given.valueText, "1UP");
}

TEST_F(TimedText, APopupNeedsARunningGameAndAPlayerOfIt) {
    startScreen();
    // Players are 0 and 1, so 2 and -1 are the nearest numbers outside the range.
    EXPECT_DEATH(ScorePopup(2, "X", "", 10, 1), "Assertion failed");
    EXPECT_DEATH(ScorePopup(-1, "X", "", 10, 1), "Assertion failed");
    game->pGame = nullptr;
    EXPECT_DEATH(ScorePopup(0, "X", "", 10, 1), "Assertion failed");
}

} // namespace
