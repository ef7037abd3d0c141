// Laid-out text, labels and the message viewer on the test display, drawn
// with a font of solid white glyphs (5 x 8, advancing 6; the space 4) so
// that each pixel shows the colour the text was drawn in.
#include "engine/media/text/display/FontTestSupport.h"

#include "frontend/global/Global.h"
#include "frontend/widgets/MessageViewer.h"
#include "frontend/widgets/TextBlock.h"
#include "frontend/widgets/TextLabel.h"
#include "frontend/widgets/TextLine.h"
#include "frontend/widgets/TextSegment.h"

#include <string>
#include <vector>

using namespace fonttest;

namespace {

struct TestGlobal : Global {
    void bindResources() override {}
};

constexpr int GLYPH_W = 5;
constexpr int GLYPH_H = 8;
constexpr int ADVANCE = GLYPH_W + 1;
constexpr int SPACE = 4;
const std::string M = "\x1E";

constexpr std::uint32_t WHITE = 0xFFFFFF;
constexpr std::uint32_t RED = 0xFF0000;
constexpr std::uint32_t GREEN = 0x00FF00;
constexpr std::uint32_t BLUE = 0x0000FF;

// 256 skins for symbols 0 to 255, each a solid white 5 x 8 rectangle.
Texture* makeWhiteFontTexture() {
    return makePaintedTexture([](Texture* texture, const LockedTexels& texels) {
        for (int i = 0; i < 256; ++i) {
            const int cx = (i % 25) * 10, cy = (i / 25) * 10;
            for (int y = 0; y < GLYPH_H; ++y)
                for (int x = 0; x < GLYPH_W; ++x)
                    texels.at(cx + x, cy + y) = 0xFFFFFFFFu;
            addGlyphSkin(texture, cx, cy, GLYPH_W, GLYPH_H);
        }
    });
}

class TextDisplay : public DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        textures.emplace_back(makeWhiteFontTexture());
        font = newFont();
        font->spaceWidth = SPACE;
        font->addSourceTexture(textures.back().get(), 0);
        game = std::make_unique<TestGlobal>();
        global = game.get();
        global->fontMedium = font;
    }
    void releaseResources() override {
        holder.deleteChildren();
        global->fontMedium = nullptr;
        game.reset();
        global = nullptr;
        DisplayFixture::releaseResources();
    }

    // Labels for the block's segments as a dialog places them: each line
    // from the left edge at x0, runs side by side, default colour in white,
    // lines lineSpacing apart from y0 down.
    void addSegmentLabels(const TextBlock& block, float x0, float y0) {
        float y = y0;
        for (BasicLink* l = block.first; l; l = l->next) {
            float x = x0;
            for (BasicLink* s = l->first; s; s = s->next) {
                auto* segment = static_cast<TextSegment*>(static_cast<QelBase*>(s));
                const UColor c = segment->color == TEXT_DEFAULT_COLOR ? UColor(0xFFFFFFFFu) : segment->color;
                auto* label = new TextLabel(D3DXVECTOR3{x, y, 0}, segment->text, font, c);
                label->alignment = FONT_ALIGN_LEFT | 1;
                label->bShadow = false;
                holder.addChild(label);
                x += static_cast<float>(segment->width);
            }
            y -= static_cast<float>(block.lineSpacing);
        }
    }

    // The pixel at the middle of the n-th character cell of a left-aligned
    // text starting at pixel column left (no spaces before it).
    static std::uint32_t cell(const MemoryImageFile& image, int left, int top, int n) {
        return rgbAt(image, left + n * ADVANCE + 2, top + GLYPH_H / 2);
    }

    FontQuad* font = nullptr;
    std::unique_ptr<TestGlobal> game;
    QelBase holder;
};

TEST_F(TextDisplay, MarkersChangeTheColourMidLineAndAcrossLines) {
    // "AA" white, "BB" red, "CC" back to the default (white), "DD" green up
    // to a marker with a lone brace, which keeps green into the next line;
    // "EE" blue up to a marker with nothing after it, which keeps blue.
    const std::string text = "AA" + M + "{ff0000}BB" + M + "{000001}CC" + M + "{00ff00}DD" + M + "{|EE" + M +
                             "{0000ff}FF" + M + "|GG";
    TextBlock block(font, 20, text, 480);
    ASSERT_EQ(block.width, 8 * ADVANCE);
    addSegmentLabels(block, -320, 200);
    auto image = frameOn(0, [&] { holder.render(); });
    // Line tops at pixel rows 40, 60 and 80.
    const std::uint32_t line1[] = {WHITE, WHITE, RED, RED, WHITE, WHITE, GREEN, GREEN};
    for (int n = 0; n < 8; ++n)
        EXPECT_EQ(cell(*image, 0, 40, n), line1[n]) << "cell " << n;
    const std::uint32_t line2[] = {GREEN, GREEN, BLUE, BLUE};
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(cell(*image, 0, 60, n), line2[n]) << "cell " << n;
    EXPECT_EQ(cell(*image, 0, 80, 0), BLUE);
    EXPECT_EQ(cell(*image, 0, 80, 1), BLUE);
    EXPECT_EQ(rgbAt(*image, 2 * ADVANCE + 2, 84), 0u); // nothing after "GG"
}

// A message box wraps at 480 units: ten-letter words are 60 wide and a space
// 4, so seven words and their spaces (444) fit and the eighth (508) wraps.
TEST_F(TextDisplay, DialogTextWrapsAt480) {
    std::string text;
    for (int i = 0; i < 8; ++i)
        text += (i ? " " : "") + std::string(10, static_cast<char>('A' + i));
    TextBlock block(font, 20, text, 480);
    addSegmentLabels(block, -320, 200);
    auto image = frameOn(0, [&] { holder.render(); });
    InkBox all = inkBox(image.get());
    EXPECT_EQ(all.left, 0);
    EXPECT_EQ(all.right, 7 * 60 + 6 * SPACE - 1); // the last advance leaves no ink
    EXPECT_EQ(all.top, 40);
    EXPECT_EQ(all.bottom, 60 + GLYPH_H);
    // The second line holds the eighth word alone.
    EXPECT_EQ(rgbAt(*image, 2, 64), WHITE);
    EXPECT_EQ(rgbAt(*image, 10 * ADVANCE + 2, 64), 0u);
}

// The viewer wraps at 630: a line exactly that wide stays whole, centred
// from pixel 5 to 635; one unit wider wraps its last word.
TEST_F(TextDisplay, ViewerWrapsAt630) {
    std::string exact;
    for (int i = 0; i < 9; ++i)
        exact += std::string(10, 'W') + " ";
    exact += std::string(9, 'W');
    ASSERT_EQ(font->measureText(exact, nullptr).width, 630);
    struct Case {
        std::string text;
        int lines;
    } cases[] = {{exact, 1}, {exact + "W", 2}};
    for (const Case& c : cases) {
        auto* viewer = new MessageViewer();
        holder.addChild(viewer);
        viewer->y = 100;
        viewer->addMessage(c.text);
        viewer->tick(0, 0.04);
        EXPECT_EQ(static_cast<int>(viewer->lines.size()), c.lines);
        auto image = frameOn(0, [&] { viewer->render(); });
        InkBox box = inkBox(image.get());
        if (c.lines == 1) {
            EXPECT_EQ(box.left, 5);
            EXPECT_EQ(box.right, 635 - 1);
        }
        EXPECT_EQ(box.top, 140);
        EXPECT_EQ(box.bottom, 140 + (c.lines - 1) * font->lineHeight + GLYPH_H);
        viewer->bDead = true;
        holder.tick(0, 0); // the walk destroys it
    }
}

TEST_F(TextDisplay, ViewerDimsOlderLinesGrowsUpwardAndFades) {
    auto* viewer = new MessageViewer();
    holder.addChild(viewer);
    viewer->alignment = FONT_ALIGN_LEFT;
    viewer->x = -320;
    viewer->y = 0;
    viewer->lineSpacing = -20;
    viewer->addMessage("one");
    viewer->addMessage("two");
    viewer->addMessage("three");
    // Invisible before the first tick.
    EXPECT_TRUE(inkBox(frameOn(0, [&] { viewer->render(); }).get()).empty());
    viewer->tick(0, 0.04);

    viewer->bDimOlder = true;
    auto dimmed = frameOn(0, [&] { viewer->render(); });
    EXPECT_EQ(rgbAt(*dimmed, 2, 244), 0x7F7F7Fu); // "one" at row 240
    EXPECT_EQ(rgbAt(*dimmed, 2, 264), 0x7F7F7Fu); // "two" at row 260
    EXPECT_EQ(rgbAt(*dimmed, 2, 284), WHITE);     // the newest at row 280

    // Growing upward keeps the newest line at the anchor.
    viewer->bDimOlder = false;
    viewer->bGrowUpward = true;
    auto grown = frameOn(0, [&] { viewer->render(); });
    InkBox box = inkBox(grown.get());
    EXPECT_EQ(box.top, 200);
    EXPECT_EQ(box.bottom, 240 + GLYPH_H);
    EXPECT_EQ(rgbAt(*grown, 2, 244), WHITE);

    // Half faded: half the alpha over a white background shows mid grey.
    viewer->bGrowUpward = false;
    viewer->color = 0xFF000000u;
    viewer->lifetime = 5;
    viewer->lastMessageTime = 0;
    engine->timer.lastTime = 4.5;
    viewer->tick(4.5, 0.04);
    EXPECT_FLOAT_EQ(viewer->fade, 0.5f);
    auto faded = frameOn(WHITE, [&] { viewer->render(); });
    EXPECT_NEAR(static_cast<int>(rgbAt(*faded, 2, 244) & 0xFF), 128, 2);

    viewer->bHidden = true;
    EXPECT_TRUE(inkBox(frameOn(0, [&] { viewer->render(); }).get()).empty());
}

TEST_F(TextDisplay, LabelsShowFromTheirFirstFrameUnlessWaiting) {
    auto* label = new TextLabel(D3DXVECTOR3{0, 0, 0}, "AB", font, 0xFF00FF00u);
    holder.addChild(label);
    label->bShadow = false;
    holder.tick(0, 0.04);
    auto image = frameOn(0, [&] { holder.render(); });
    InkBox box = inkBox(image.get());
    // Centred on (0, 0): 12 wide from pixel 314; the top at row 240.
    EXPECT_EQ(box.left, 314);
    EXPECT_EQ(box.right, 314 + 2 * ADVANCE - 1);
    EXPECT_EQ(box.top, 240);
    EXPECT_EQ(rgbAt(*image, 316, 244), GREEN);

    label->delay = 1;
    EXPECT_TRUE(inkBox(frameOn(0, [&] { holder.render(); }).get()).empty());
    label->delay = 0;
    label->bHidden = 1;
    EXPECT_TRUE(inkBox(frameOn(0, [&] { holder.render(); }).get()).empty());
    label->bHidden = 0;
    label->age = label->lifetime;
    EXPECT_TRUE(inkBox(frameOn(0, [&] { holder.render(); }).get()).empty());
}

// The shadow is black at a quarter of the label's alpha, two units down:
// over white, a label of alpha 128 leaves a shadow of alpha 32 (223 grey)
// where the text does not cover it; one of alpha 255 a shadow of 64 (191).
TEST_F(TextDisplay, ShadowAlphaFollowsTheLabel) {
    graphics->bTextShadow = true;
    struct Case {
        std::uint32_t color;
        int grey;
    } cases[] = {{0x80FFFFFFu, 223}, {0xFFFFFFFFu, 191}};
    for (const Case& c : cases) {
        auto* label = new TextLabel(D3DXVECTOR3{-320, 0, 0}, "AB", font, c.color);
        label->alignment = FONT_ALIGN_LEFT;
        holder.addChild(label);
        auto image = frameOn(WHITE, [&] { label->render(); });
        // Text rows 240..247, shadow rows 242..249: rows 248 and 249 show
        // the shadow alone.
        EXPECT_NEAR(static_cast<int>(rgbAt(*image, 2, 249) & 0xFF), c.grey, 2) << std::hex << c.color;
        EXPECT_EQ(rgbAt(*image, 2, 250), WHITE);
        label->bDead = true;
        holder.tick(0, 0);
    }
}

} // namespace
