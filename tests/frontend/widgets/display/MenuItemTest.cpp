// Menu items on the test display, driven by pushed pointer events: the hover
// fade of the highlight frame and the caption colour, the help line at the
// bottom of the screen, disabled items, caption placement and the frame
// checks made when a texture is bound to an item.
#include "MenuItemTestSupport.h"

#include "frontend/widgets/MenuItem.h"
#include "frontend/widgets/SkinFrame.h"

using namespace widgettest;
using testsupport::countRgb;
using testsupport::rgbAt;

namespace {

// Rows of the help line: the bottom of the screen.
constexpr int HINT_TOP = 440;
constexpr int HINT_BOTTOM = 480;
constexpr std::uint32_t WHITE = 0xFFFFFFu;

class MenuItems : public WidgetDisplay {
protected:
    void SetUp() override {
        WidgetDisplay::SetUp();
        screen = new Context();
        item = new MenuItem(D3DXVECTOR3{0, 0, 0}, "Name", "AB C");
        screen->addChild(item);
        push(screen);
    }
    // White pixels of the help line; each glyph of the small font is 4 x 8.
    int hintPixels() {
        auto image = snapshot();
        return countRgb(*image, WHITE, HINT_TOP, HINT_BOTTOM);
    }
    Context* screen = nullptr;
    MenuItem* item = nullptr;
};

TEST_F(MenuItems, HoverFadesTheHighlightInOverAQuarterSecondAndShowsTheHint) {
    ASSERT_TRUE(moveMouseTo(0, 100));
    runFor(screen, 0.3); // the pointer started in the middle, over the item
    EXPECT_FALSE(item->bHover);
    EXPECT_EQ(item->highlight, 0.0);
    EXPECT_EQ(static_cast<std::uint32_t>(item->color), 0xff80c0ffu);
    EXPECT_EQ(rgbAt(*snapshot(), 0, 0), FRAME0_RGB);
    EXPECT_EQ(hintPixels(), 0);

    ASSERT_TRUE(moveMouseTo(0, 0));
    EXPECT_TRUE(item->bHover);
    EXPECT_NEAR(item->highlight, 4 * screen->dt, 1e-9) << "one tick of the fade";
    EXPECT_EQ(static_cast<std::uint32_t>(item->color),
              static_cast<std::uint32_t>(UColor::lerp(0xff80c0ffu, 0xffffffffu, static_cast<float>(item->highlight))));
    EXPECT_EQ(hintPixels(), 3 * 4 * 8) << "'AB C': three glyphs";

    double start = screen->time;
    while (item->highlight < 1.0 && screen->time - start < 1.0)
        frames(1);
    EXPECT_EQ(item->highlight, 1.0);
    EXPECT_GE(screen->time - start, 0.25 - 0.05) << "a full fade takes a quarter second";
    EXPECT_EQ(static_cast<std::uint32_t>(item->color), 0xffffffffu);
    EXPECT_EQ(rgbAt(*snapshot(), 0, 0), FRAME1_RGB) << "the highlight frame covers the frame";

    ASSERT_TRUE(moveMouseTo(0, -100));
    EXPECT_FALSE(item->bHover);
    EXPECT_LT(item->highlight, 1.0);
    EXPECT_EQ(hintPixels(), 0);
    runFor(screen, 0.3);
    EXPECT_EQ(item->highlight, 0.0);
    EXPECT_EQ(static_cast<std::uint32_t>(item->color), 0xff80c0ffu);
    EXPECT_EQ(rgbAt(*snapshot(), 0, 0), FRAME0_RGB);
}

TEST_F(MenuItems, ADisabledItemFadesButDrawsNoHighlightAndShowsItsOwnHint) {
    item->bDisabled = true;
    item->disabledHint = "AB";
    ASSERT_TRUE(moveMouseTo(0, 0));
    runFor(screen, 0.3);
    EXPECT_TRUE(item->bHover);
    EXPECT_EQ(item->highlight, 1.0) << "the fade follows the pointer";
    EXPECT_EQ(static_cast<std::uint32_t>(item->color), 0xff406080u);
    auto image = snapshot();
    EXPECT_EQ(rgbAt(*image, 0, 0), FRAME0_RGB) << "no highlight frame";
    EXPECT_EQ(countRgb(*image, WHITE, HINT_TOP, HINT_BOTTOM), 2 * 4 * 8);

    item->disabledHint = "";
    EXPECT_EQ(hintPixels(), 0);
}

// With a fourth frame in its texture, a disabled item draws that frame in
// place of the normal one, and a caption beside or above the frame gets a
// piece of it behind its glyphs (here: in the gap between the caption and
// the frame, and beside the caption above the frame); enabled again, the
// item is as before, and a texture without the frame changes nothing.
TEST_F(MenuItems, ADisabledItemDrawsItsTexturesDisabledFaceAndPutsItUnderAnOffFrameCaption) {
    constexpr std::uint32_t DISABLED_RGB = 0xC0C4CCu;
    constexpr std::uint32_t UNUSED_RGB = 0x602060u;
    Texture* withFace = makeFrameTexture({FRAME0_RGB, FRAME1_RGB, UNUSED_RGB, DISABLED_RGB});
    Loader::registerTexture(withFace, "with-face");
    ASSERT_TRUE(moveMouseTo(0, 150));
    runFor(screen, 0.3);
    const struct {
        int location;
        float x, y; // a point of the gap or margin beside the caption
    } cases[] = {
        {4, -103, 0},  // between the caption's right edge and the frame
        {6, 103, 0},   // between the frame and the caption's left edge
        {8, 20, 28},   // right of the caption above the frame
    };
    for (bool bFace : {true, false}) {
        item->setFrames(bFace ? withFace : SkinFrame::findFramedTexture("gui-game-editbox", 2, "test"), 25, 0, 0, 25);
        item->setWidth(200);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.location) + (bFace ? ", with a disabled frame" : ", without"));
            item->captionLocation = c.location;
            item->bDisabled = true;
            frames(1);
            auto image = snapshot();
            EXPECT_EQ(rgbAt(*image, 0, 0), bFace ? DISABLED_RGB : FRAME0_RGB);
            EXPECT_EQ(rgbAt(*image, c.x, c.y), bFace ? DISABLED_RGB : 0u);
            item->bDisabled = false;
            frames(1);
            image = snapshot();
            EXPECT_EQ(rgbAt(*image, 0, 0), FRAME0_RGB);
            EXPECT_EQ(rgbAt(*image, c.x, c.y), 0u);
        }
    }
}

// Caption anchors around the 200 x 40 frame: the caption's glyphs land left
// of, on, right of or above the frame.
TEST_F(MenuItems, TheCaptionStandsWhereItsLocationSays) {
    ASSERT_TRUE(moveMouseTo(0, 150));
    runFor(screen, 0.3); // the highlight of the first hovered frames fades out
    const struct {
        int location;
        float x, y; // a point inside the caption's ink
    } cases[] = {
        {4, -105 - 2, 0},   // right edge 5 units left of the frame
        {5, 0, 0},          // centred (over the frame)
        {6, 105 + 2, 0},    // left edge 5 units right of the frame
        {8, 0, 20 + 5 + 3}, // one line up from 5 units above the top edge
    };
    for (const auto& c : cases) {
        item->captionLocation = c.location;
        item->caption = "AAAAAAAAAA"; // 50 units wide
        auto image = snapshot();
        EXPECT_EQ(rgbAt(*image, c.x, c.y), 0x80C0FFu) << c.location;
    }
}

TEST_F(MenuItems, AnInvalidCaptionLocationIsFatalAtTheFirstDraw) {
    item->captionLocation = 3;
    EXPECT_EXIT(snapshot(), testing::ExitedWithCode(255), "Invalid caption location\\.");
}

TEST_F(MenuItems, FramesNeedTwoQuadFramesNamedInTheError) {
    Texture* single = makeFrameTexture({FRAME0_RGB});
    Loader::registerTexture(single, "one-frame");
    EXPECT_EXIT(item->setFrames(single, 25, 0, 0, 25), testing::ExitedWithCode(255),
                "Texture 'one-frame' has 1 frames; 2 are needed\\.");
}

TEST_F(MenuItems, AnItemOf200KeepsItsCapsAndStretchesTheMiddle) {
    ASSERT_TRUE(moveMouseTo(0, 150));
    runFor(screen, 0.3); // the highlight of the first hovered frames fades out
    item->caption = "";
    auto image = snapshot();
    // Row through the item's middle: 25 cap pixels, then the stretched middle.
    int y = 240;
    int cap = 0, body = 0;
    for (int x = 0; x < image->width; ++x) {
        std::uint32_t c = image->pImageData[y * image->width + x] & 0xFFFFFFu;
        cap += c == CAP_RGB;
        body += c == FRAME0_RGB;
    }
    EXPECT_EQ(cap, 25);
    EXPECT_EQ(body, 175);
    EXPECT_EQ(rgbAt(*image, -100, 0), CAP_RGB);
    EXPECT_EQ(rgbAt(*image, -76, 0), CAP_RGB);
    EXPECT_EQ(rgbAt(*image, -75, 0), FRAME0_RGB);
    EXPECT_EQ(rgbAt(*image, 99, 0), FRAME0_RGB);
    // The height stays the source frame's 40.
    EXPECT_EQ(rgbAt(*image, 0, 19), FRAME0_RGB);
    EXPECT_EQ(rgbAt(*image, 0, -20), FRAME0_RGB);
    EXPECT_EQ(rgbAt(*image, 0, 20), 0u);
    EXPECT_EQ(rgbAt(*image, 0, -21), 0u);
}

} // namespace
