// The players' panels on the running program: hearts, bomb icons and panels
// read back from the back buffer, the slide in and out, the running score
// and the popup column.
#include "game/play/display/PlayFixture.h"

#include "game/ships/PlayerShip.h"

using namespace gametest;

namespace {

// Three flat colours that differ from one another, so one pixel read from the back buffer tells
// panel, heart and bomb icon apart.
constexpr UColor PANEL = 0xFF20E020u;
constexpr UColor HEART = 0xFFFF2020u;
constexpr UColor BOMB = 0xFFF0F020u;

class PlayerHudTest : public PlayFixture {
protected:
    // The base set-up runs first, then three names are given plain blocks of colour. Each entry is
    // a function, so no texture is made until it is called.
    void SetUp() override {
        PlayFixture::SetUp();
        textures["bmp_HUD"] = [] { return solidTexture(6, 100, 20, PANEL); };
        textures["bmp_heart"] = [] { return solidTexture(1, 8, 8, HEART); };
        textures["bmp_iconbomb"] = [] { return solidTexture(1, 8, 8, BOMB); };
    }
    // Both panels in, at rest.
    void startShown(bool bJoinSecond = true) {
        startPlay();
        join(0);
        if (bJoinSecond)
            join(1);
        for (PlayerHud* hud : play->pHud)
            hud->bHidden = false;
        // A panel that is fully out has a slide of 150 and halves it each frame, which takes eight
        // frames to reach 0, so twelve leave it at rest.
        frames(12);
    }
    ScorePopup* addPopup(int i, int points) {
        auto* popup = new ScorePopup(i, "bonus", "", points, 1);
        play->pHud[i]->addPopup(popup);
        return popup;
    }
};

TEST_F(PlayerHudTest, HeartsAndBombsRunInwardFromEachEdge) {
    startShown();
    // hearts and icons are the places expected to be lit, not the amounts held: 3 lives light
    // three places, 5 lives or 7 bombs light only the first, and -1 lights none, as 0 does.
    struct Case {
        int lives, bombs;
        int hearts, icons; // drawn one by one
    } cases[] = {{3, 2, 3, 2}, {1, 3, 1, 3}, {0, 0, 0, 0}, {5, 7, 1, 1}, {-1, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lives << " lives, " << c.bombs << " bombs");
        for (int i = 0; i < 2; ++i) {
            player(i).lives = c.lives;
            player(i).bombs = c.bombs;
        }
        frame();
        auto image = backBuffer();
        // Four places are looked at, one more than the largest number expected, so a sprite too
        // many is noticed.
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            bool bHeart = k < c.hearts;
            bool bIcon = k < c.icons;
            // The right side mirrors the left about x 320: for k = 2 the hearts are sought at 109
            // and 531.
            EXPECT_EQ(pixel(*image, 85 + 12 * k, 12) == HEART.rgb(), bHeart);
            EXPECT_EQ(pixel(*image, 555 - 12 * k, 12) == HEART.rgb(), bHeart);
            EXPECT_EQ(pixel(*image, 10 + 12 * k, 469) == BOMB.rgb(), bIcon);
            EXPECT_EQ(pixel(*image, 630 - 12 * k, 469) == BOMB.rgb(), bIcon);
        }
    }
}

TEST_F(PlayerHudTest, ThePanelsLieInTheCornersOfTheirPlayersSide) {
    startShown();
    auto image = backBuffer();
    // Top panels centred 270 px in from the edge at row 0, bottom panels 342
    // px in at row 480 (each 100 x 20, centred on its point).
    EXPECT_EQ(pixel(*image, 2, 2), PANEL.rgb());
    // A 100 px panel centred at 320 - 270 = 50 covers x 0 to 99; its mirror image, centred at 590,
    // starts at 540.
    EXPECT_EQ(pixel(*image, 99, 2), PANEL.rgb());
    EXPECT_NE(pixel(*image, 101, 2), PANEL.rgb());
    EXPECT_EQ(pixel(*image, 637, 2), PANEL.rgb());
    EXPECT_EQ(pixel(*image, 541, 2), PANEL.rgb());
    EXPECT_NE(pixel(*image, 539, 2), PANEL.rgb());
    EXPECT_NE(pixel(*image, 100, 12), PANEL.rgb()) << "ten rows of the panel show";
    // Centred at 320 - 342 = -22, the bottom left panel ends with x 27; the right one, centred at
    // 662, starts with x 612.
    EXPECT_EQ(pixel(*image, 27, 475), PANEL.rgb());
    EXPECT_NE(pixel(*image, 28, 475), PANEL.rgb());
    EXPECT_EQ(pixel(*image, 612, 475), PANEL.rgb());
    EXPECT_NE(pixel(*image, 611, 475), PANEL.rgb());
}

TEST_F(PlayerHudTest, APlayerWhoHasNotJoinedHasNoPanelEvenWithPopups) {
    startShown(false);
    addPopup(1, 1000);
    frames(2);
    auto image = backBuffer();
    EXPECT_EQ(pixel(*image, 2, 2), PANEL.rgb());
    EXPECT_NE(pixel(*image, 637, 2), PANEL.rgb());
    EXPECT_NE(pixel(*image, 612, 475), PANEL.rgb());
    EXPECT_DOUBLE_EQ(play->pHud[1]->popupTimer, 0.0) << "its popups do not expire";
}

TEST_F(PlayerHudTest, HiddenPanelsDoubleTheirOffsetOutAndHalveItBackIn) {
    startShown();
    PlayerHud* hud = play->pHud[0];
    hud->bHidden = true;
    std::vector<int> out;
    for (int i = 0; i < 10; ++i) {
        step();
        out.push_back(hud->slide);
    }
    // Doubling 0 would stay at 0, so the first step goes to 1; 128 doubled would be 256 and is
    // held at 150.
    EXPECT_EQ(out, (std::vector<int>{1, 2, 4, 8, 16, 32, 64, 128, 150, 150}));
    hud->bHidden = false;
    std::vector<int> in;
    for (int i = 0; i < 9; ++i) {
        step();
        in.push_back(hud->slide);
    }
    // Whole-number halving drops the remainder: 75 gives 37, and 1 gives 0, where the panel stays.
    EXPECT_EQ(in, (std::vector<int>{75, 37, 18, 9, 4, 2, 1, 0, 0}));

    hud->bHidden = true;
    play->pHud[1]->bHidden = true;
    frames(12);
    auto image = backBuffer();
    EXPECT_NE(pixel(*image, 2, 2), PANEL.rgb()) << "out of the screen";
    EXPECT_NE(pixel(*image, 637, 2), PANEL.rgb());
}

TEST_F(PlayerHudTest, TheShownScoreHalvesItsDistanceEachFrameThenStepsTheLastPoint) {
    startShown();
    PlayerHud* hud = play->pHud[0];
    hud->shownScore = 0;
    player(0).score = 100000;
    int frames = 0;
    while (hud->shownScore != 100000 && frames < 100) {
        step();
        ++frames;
    }
    // An odd distance leaves its larger half (3125 leaves 1563), so 17 frames bring 100000 down to
    // 1. Half of 1 is 0, so the 18th frame has to add the last point by itself.
    EXPECT_EQ(frames, 18);
    // The halving in 64 bits: no overflow between two large numbers.
    hud->shownScore = 2000000000;
    player(0).score = 2147483647;
    step();
    EXPECT_EQ(hud->shownScore, 2073741823);
}

TEST_F(PlayerHudTest, FivePopupsShowInAColumnAndEachWaitsItsSecondThenScrollsAway) {
    startShown();
    ScorePopup* popups[6];
    for (int i = 0; i < 6; ++i)
        popups[i] = addPopup(0, 1000 * (i + 1));
    step();
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(popups[k]->y, 20 + 20 + 20 * k);
        EXPECT_NE(popups[k]->x, 0.0);
    }
    EXPECT_EQ(popups[5]->y, 0.0) << "the sixth waits, unplaced";
    // One second of frame periods (summed, so the last may fall either side
    // of the second), then 20 frames of scrolling.
    int steps = 1;
    // The limit ends the loop if the first popup stays for good. Its address is only compared
    // here, not read through, as it may be gone once it has left the list.
    while (play->pHud[0]->popups.first == popups[0] && steps < 100) {
        step();
        ++steps;
    }
    EXPECT_NEAR(steps, 25 + 20, 1);
    EXPECT_EQ(play->pHud[0]->popups.first, popups[1]);
    EXPECT_EQ(play->pHud[0]->popupCountdown, 20);
    EXPECT_EQ(popups[1]->y, 20 + 20) << "the next one takes the top";
    EXPECT_EQ(popups[5]->y, 20 + 20 + 20 * 4) << "the sixth joins the column";
}

} // namespace
