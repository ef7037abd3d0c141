// The debug font through the drawing layer's font object, across a device
// loss, and the console drawn with it.
#include "FontTestSupport.h"

#include "engine/core/engine/Console.h"
#include "engine/media/text/FontGDI.h"

#include "support/ScratchFolder.h"
#include "support/ScratchFontConfig.h"

#include <string>

using namespace fonttest;

namespace {

class DebugFont : public DisplayFixture {
protected:
    void releaseResources() override {
        delete engine->pConsole;
        engine->pConsole = nullptr;
        delete engine->pFontGDI;
        engine->pFontGDI = nullptr;
        DisplayFixture::releaseResources();
    }
    FontGDI* start() {
        engine->pFontGDI = new FontGDI();
        return engine->pFontGDI;
    }
};

} // namespace

TEST_F(DebugFont, DrawsOneUnclippedLineWithAmpersands) {
    FontGDI* font = start();
    ASSERT_NE(font->dxFont, nullptr);
    EXPECT_EQ(font->height, 12);
    std::string longLine(200, 'W');
    auto image = frame([&] {
        font->draw(600, 100, "%s", longLine.c_str());
        font->draw(10, 300, "a & b %d%%", 5);
    });
    // Past the right edge nothing wraps to a second line.
    InkBox upper{}, lower{};
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x)
            if (rgbAt(*image, x, y)) {
                InkBox& b = y < 200 ? upper : lower;
                b.left = std::min(b.left, x);
                b.top = std::min(b.top, y);
                b.right = std::max(b.right, x + 1);
                b.bottom = std::max(b.bottom, y + 1);
            }
    EXPECT_GE(upper.left, 600);
    EXPECT_EQ(upper.right, 640);
    EXPECT_LE(upper.bottom - upper.top, 13);
    EXPECT_GE(lower.left, 10);
    EXPECT_LE(lower.bottom - lower.top, 13);
    EXPECT_GT(lower.right - lower.left, 40);
    // White text (grey where a pixel is partly covered).
    std::uint32_t brightest = 0;
    for (int y = upper.top; y < upper.bottom; ++y)
        for (int x = upper.left; x < upper.right; ++x)
            brightest = std::max(brightest, rgbAt(*image, x, y));
    EXPECT_GE(brightest & 0xFFu, 0xC0u);
    EXPECT_EQ(brightest, (brightest & 0xFFu) * 0x010101u);
}

TEST_F(DebugFont, ReleasedWhenFrozenAndMadeAgainWhenPaused) {
    FontGDI* font = start();
    font->onQELmodeChange(MODE_OK, MODE_PAUSED);
    EXPECT_NE(font->dxFont, nullptr);
    font->onQELmodeChange(MODE_PAUSED, MODE_FROZEN);
    EXPECT_EQ(font->dxFont, nullptr);
    // Drawing meanwhile does nothing.
    frame([&] { font->draw(0, 0, "%s", "frozen"); });
    font->onQELmodeChange(MODE_FROZEN, MODE_PAUSED);
    ASSERT_NE(font->dxFont, nullptr);
    auto image = frame([&] { font->draw(0, 0, "%s", "back"); });
    EXPECT_FALSE(inkBox(image.get()).empty());
}

TEST_F(DebugFont, CreationFailureIsFatal) {
    FontGDI* font = start();
    IDirect3DDevice8* device = graphics->dxDevice;
    graphics->dxDevice = nullptr;
    EXPECT_EXIT(font->createDXobject(), testing::ExitedWithCode(255),
                "D3DXCreateFontIndirect\\(qel->pQelGraphics->dxDevice,&logfont,&dxFont\\)");
    graphics->dxDevice = device;
}

// The font is made with the engine; a system without a face to draw it in
// stops there, not at the first console line.
TEST_F(DebugFont, NoFaceIsFatalWhenTheFontIsMade) {
    testsupport::ScratchFontConfig config(testsupport::scratchFolder("no-face"));
    EXPECT_EXIT(start(), testing::ExitedWithCode(255),
                "D3DERR_NOTAVAILABLE.*D3DXCreateFontIndirect\\(qel->pQelGraphics->dxDevice,&logfont,&dxFont\\)");
}

TEST_F(DebugFont, ConsoleDrawsTheInputLineAndAtMost41HistoryLines) {
    start();
    engine->bDebugLocked = false;
    auto* console = new Console();
    engine->pConsole = console;
    for (int i = 0; i < 60; ++i)
        console->print("line %d", i);
    auto hidden = frame([&] { console->render(); });
    EXPECT_TRUE(inkBox(hidden.get()).empty());

    console->bVisible = true;
    engine->timer.lastTime = 0.0; // an even eighth: the cursor shows
    auto shown = frame([&] { console->render(); });
    InkBox all = inkBox(shown.get());
    // Input line at 480 - 12; 41 history lines above it, 10 apart.
    EXPECT_GE(all.top, 468 - 410 - 2);
    EXPECT_LT(all.top, 468 - 410 + 10);
    EXPECT_GE(all.bottom, 468);
    // The input line starts at x 0, the history lines at x 8.
    int inputLeft = 640, historyLeft = 640;
    for (int y = 0; y < shown->height; ++y)
        for (int x = 0; x < shown->width; ++x)
            if (rgbAt(*shown, x, y)) {
                int& left = y >= 468 ? inputLeft : historyLeft;
                left = std::min(left, x);
            }
    EXPECT_LT(inputLeft, 4);
    EXPECT_GE(historyLeft, 8);
    EXPECT_LT(historyLeft, 12);

    // Scrolled back to the fifth line: five history lines only.
    console->historyIndex = 4;
    auto scrolled = frame([&] { console->render(); });
    InkBox few = inkBox(scrolled.get());
    EXPECT_GE(few.top, 468 - 50 - 2);
    EXPECT_LT(few.top, 468 - 50 + 10);

    // The cursor blinks every eighth of a second.
    engine->timer.lastTime = 0.125;
    auto blink = frame([&] { console->render(); });
    EXPECT_FALSE(samePixels(*scrolled, *blink));
}
