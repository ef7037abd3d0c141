// The Hall of Fame on the real program: the ten rows drawn where they
// belong with the record's contents, the pulse of the highlighted row, and
// the options page's confirmed reset.
#include "engine/core/objects/Utilities.h"
#include "engine/media/text/FontQuad.h"
#include "frontend/screens/ContextHallOfFame.h"
#include "frontend/screens/ContextHallOfFameOptions.h"
#include "frontend/screens/ContextMessageBox.h"
#include "frontend/screens/ContextNetworkWizard.h"
#include "frontend/widgets/MenuItemButton.h"

#include "support/FrontEndFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using testsupport::FrontEndFixture;
using testsupport::inkBox;
using testsupport::isBright;
using testsupport::PixelBox;

// Fills the global high score table, opens the Hall of Fame over it and measures the text in the
// back buffer, or works through the options page and checks the table itself. Places are given in
// units from the screen's centre with y upward, while the boxes found come back in pixels from the
// left edge, hence the 320 added in the comparisons. The measuring tests set a black background
// and move the pointer into a corner first, because stars or the pointer would count as ink.
class HallOfFame : public FrontEndFixture {
protected:
    ContextHallOfFame* open() {
        auto* hof = new ContextHallOfFame();
        push(hof);
        return hof;
    }
    // Writes straight into the table the screen reads. A name too long for the row is cut and
    // still ends in a zero.
    static void setRow(int i, const char* name, int score, int wave) {
        HighscoreEntry& row = global->gameData.highscores[i];
        std::snprintf(row.name, sizeof row.name, "%s", name);
        row.score = score;
        row.wave = wave;
    }
    // The ink of a printed text: at most its advance, short of it by no more
    // than the spacing after the last glyph.
    static bool fits(const PixelBox& ink, const std::string& text) {
        // The width the font gives for the same text catches both missing and extra characters
        // without comparing pictures.
        int advance = global->fontMedium->measureText(text, nullptr).width;
        return ink.width() <= advance && ink.width() >= advance - 6;
    }
};

TEST_F(HallOfFame, DrawsTheTenRowsOfTheRecordInTheirPlaces) {
    startWithBase();
    setRow(0, "Zed", 123456, 42);
    setRow(4, "Quinn", 7, 3);
    // No row is highlighted, so all ten are drawn bright and one colour test serves for them.
    global->profiles.highlightSlot = -1;
    ContextHallOfFame* hof = open();
    // The stars would mix with the text: the screen clears them.
    hof->clearColor = 0xff000000u;
    moveMouseTo(-319, -239);
    frames(2);
    auto image = backBuffer();

    int lineHeight = global->fontMedium->lineHeight;
    // Rows lie 30 apart; taller text would reach into the next row's band and spoil the
    // measurements.
    ASSERT_LT(lineHeight, 30);
    for (int i = 0; i < 10; ++i) {
        const HighscoreEntry& row = global->gameData.highscores[i];
        // From 150 for the first row down to -120 for the tenth.
        int y = 150 - 30 * i; // the row's top; its text hangs below
        std::string name = row.name[0] ? row.name : "...";
        // The strips split the row into its three columns. Names are checked at their left edge,
        // waves and scores at their right edge, since the numbers line up on the right. An x of
        // -250 is pixel 70.
        PixelBox nameInk = inkBox(*image, -260, -20, y - lineHeight, y + 1, isBright);
        PixelBox waveInk = inkBox(*image, 20, 110, y - lineHeight, y + 1, isBright);
        PixelBox scoreInk = inkBox(*image, 110, 260, y - lineHeight, y + 1, isBright);
        ASSERT_FALSE(nameInk.empty()) << "row " << i;
        EXPECT_NEAR(nameInk.left, 320 - 250, 2) << "row " << i << ": names start at x = -250";
        EXPECT_TRUE(fits(nameInk, name)) << "row " << i << " " << name << ": " << nameInk.width();
        ASSERT_FALSE(waveInk.empty()) << "row " << i;
        EXPECT_NEAR(waveInk.right, 320 + 100, 3) << "row " << i << ": waves end at x = 100";
        EXPECT_TRUE(fits(waveInk, format("%d", row.wave))) << "row " << i << ": " << waveInk.width();
        ASSERT_FALSE(scoreInk.empty()) << "row " << i;
        EXPECT_NEAR(scoreInk.right, 320 + 250, 3) << "row " << i << ": scores end at x = 250";
        EXPECT_TRUE(fits(scoreInk, Global::formatNumber(row.score))) << "row " << i << ": " << scoreInk.width();
        // Nothing between this row and the next.
        EXPECT_TRUE(inkBox(*image, -260, 260, y - 29, y - lineHeight - 1, isBright).empty()) << "below row " << i;
    }
    EXPECT_EQ(Global::formatNumber(global->gameData.highscores[1].score), "90,000");
    EXPECT_EQ(Global::formatNumber(global->gameData.highscores[9].score), "10,000");
}

TEST_F(HallOfFame, TheHighlightedRowPulsesBetweenTwoGreensByTheScreensClock) {
    startWithBase();
    global->profiles.highlightSlot = 9;
    ContextHallOfFame* hof = open();
    hof->clearColor = 0xff000000u;
    moveMouseTo(-319, -239);
    std::vector<UColor> seen;
    for (int n = 0; n < 12; ++n) {
        frame();
        // Brings the sine from -1..1 to 0..1, so 0 gives the first green and 1 the second.
        float f = static_cast<float>(std::sin(16.0 * hof->time) * 0.5 + 0.5);
        EXPECT_EQ(hof->highlightColor, UColor::lerp(0xff80ff00u, 0xffc0ff80u, f));
        seen.push_back(hof->highlightColor);
        auto image = backBuffer();
        int y = 150 - 30 * 9;
        // Wide enough for the whole pulse, whose red runs from 0x80 to 0xc0 and blue from 0x00 to
        // 0x80, while white fails on both.
        PixelBox green = inkBox(*image, -260, 260, y - 29, y + 1, [](UColor c) {
            return c.green() > 0xe0 && c.red() >= 0x70 && c.red() < 0xd0 && c.blue() < 0x90;
        });
        PixelBox white = inkBox(*image, -260, 260, y - 29, y + 1, isBright);
        EXPECT_FALSE(green.empty()) << "the last row is green";
        EXPECT_TRUE(white.empty()) << "and not white";
    }
    // Red differs between the two greens, so equal extremes would mean that the colour stood still
    // for all twelve frames.
    EXPECT_NE(*std::min_element(seen.begin(), seen.end(), [](UColor a, UColor b) { return a.red() < b.red(); }),
              *std::max_element(seen.begin(), seen.end(), [](UColor a, UColor b) { return a.red() < b.red(); }))
        << "the colour moves";

    // Changed while the screen is open: the very next frame must follow it.
    global->profiles.highlightSlot = -1;
    frame();
    auto image = backBuffer();
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(inkBox(*image, -260, 260, 150 - 30 * i - 29, 150 - 30 * i + 1, [](UColor c) {
                        return c.green() > 0xe0 && c.blue() < 0x90;
                    }).empty())
            << "no row pulses without a highlight, row " << i;
}

TEST_F(HallOfFame, ResetAsksFirstNoLeavesTheTableYesPutsTheDefaultsBack) {
    startWithBase();
    setRow(0, "Zed", 123456, 42);
    global->profiles.highlightSlot = 0;
    ContextHallOfFame* hof = open();
    clickAt(hof->pOptionsButton->position.x, hof->pOptionsButton->position.y);
    auto* options = topAs<ContextHallOfFameOptions>();
    ASSERT_NE(options, nullptr);

    // No comes first, while the table still holds Zed; after Yes there would be nothing left to
    // show that No keeps it. 0 stands for the box's first button, Yes, and 1 for its second, No.
    for (int answer : {1, 0}) {
        clickAt(0, -40);
        auto* box = topAs<ContextMessageBox>();
        ASSERT_NE(box, nullptr) << "Reset asks first";
        MenuItemButton* button = answer == 0 ? box->pButton1 : box->pButton2;
        clickAt(button->position.x, button->position.y);
        frames(2);
        ASSERT_EQ(top(), options);
        if (answer == 1) {
            EXPECT_STREQ(global->gameData.highscores[0].name, "Zed") << "No leaves the table";
            EXPECT_EQ(global->gameData.highscores[0].score, 123456);
            EXPECT_EQ(global->profiles.highlightSlot, 0) << "and the highlight";
        } else {
            // The defaults fall evenly, from 100,000 points and wave 10 to 10,000 points and wave
            // 1, with empty names, which the screen draws as "...".
            for (int i = 0; i < 10; ++i) {
                EXPECT_EQ(global->gameData.highscores[i].name[0], '\0');
                EXPECT_EQ(global->gameData.highscores[i].score, 100000 - 10000 * i);
                EXPECT_EQ(global->gameData.highscores[i].wave, 10 - i);
            }
            // The highlight pointed at a record that is gone, so it is cleared with the table.
            EXPECT_EQ(global->profiles.highlightSlot, -1);
        }
    }

    clickAt(0, 40); // Upload scores: the network wizard first, since it never ran
    EXPECT_NE(topAs<ContextNetworkWizard>(), nullptr);
    // Each Escape closes one screen: first the wizard, then the options page.
    tapKey(DIK_ESCAPE);
    EXPECT_EQ(top(), options);
    tapKey(DIK_ESCAPE);
    EXPECT_EQ(top(), hof);
}

} // namespace
