// Nine-slice frames drawn on the test display: which rows are drawn, corner
// and cap sizes at any frame size, the source height kept for heights of 0
// or less, vertex colours uploaded only on a change, and the hit rectangle.
#include "MenuItemTestSupport.h"

#include "engine/media/drawing/Renderable.h"
#include "frontend/widgets/SkinFrame.h"

using namespace widgettest;
using testsupport::countRgb;
using testsupport::rgbAt;

namespace {

// The colours carry no alpha because rgbAt and countRgb are compared with plain RGB values;
// cornerSource adds the opaque alpha when it paints.
constexpr std::uint32_t CORNER_RGB = 0xE0E020u;
constexpr std::uint32_t EDGE_RGB = 0x2040C0u;

class SkinFrames : public WidgetDisplay {
protected:
    // A 64 x 64 source frame at (32, 16) of its texture: blue with a yellow
    // 16 x 16 square in each corner.
    Quad* cornerSource() {
        const int left = 32, top = 16, size = 64, c = 16;
        // The blue square is listed before the corners so that the yellow squares go over it.
        std::vector<TexelFill> fills = {{left, top, size, size, 0xFF000000u | EDGE_RGB}};
        // cy takes 16 and 64, cx takes 32 and 80, so each yellow square touches two outer edges of
        // the source.
        for (int cy : {top, top + size - c})
            for (int cx : {left, left + size - c})
                fills.push_back({cx, cy, c, c, 0xFF000000u | CORNER_RGB});
        // The rectangle is given as left, top, bottom, right: here 32, 16, 80, 96.
        Texture* texture = makeTexture(128, 128, {PixelRect{left, top, top + size, left + size}}, fills);
        Loader::registerTexture(texture, "corners");
        return static_cast<Quad*>(texture->skins[0]);
    }
    // The frame drawn once at the origin in the colour and read back.
    std::unique_ptr<MemoryImageFile> draw(SkinFrame* frame, UColor colour = 0xFFFFFFFFu) {
        auto* screen = new Context();
        auto* r = new Renderable();
        r->pSkin = frame;
        r->color = colour;
        r->updateVisuals();
        screen->addChild(r);
        global->contextManager->pushContext(screen);
        frames(1);
        auto image = snapshot();
        // The screen is marked finished and one more frame is run before it is deleted below, so
        // the context manager can let go of it first.
        screen->bFinished = true;
        frames(1);
        // The frame still belongs to the calling test, which destroys it later, so the renderable
        // lets go of it before the screen is deleted.
        r->pSkin = nullptr;
        delete screen;
        return image;
    }
};

TEST_F(SkinFrames, ANewFrameHasNoBordersAndShowsTheWholeSource) {
    Quad* source = cornerSource();
    auto* frame = new SkinFrame(source);
    EXPECT_EQ(frame->insetLeft, 0);
    EXPECT_EQ(frame->insetTop, 0);
    EXPECT_EQ(frame->insetBottom, 0);
    EXPECT_EQ(frame->insetRight, 0);
    EXPECT_FLOAT_EQ(frame->width, 64);
    EXPECT_FLOAT_EQ(frame->height, 64);
    auto image = draw(frame);
    EXPECT_EQ(countRgb(*image, CORNER_RGB, 0, image->height), 4 * 16 * 16);
    // 4096 pixels less 1024 yellow ones leaves 3072 blue, so the source is drawn one pixel to the
    // unit.
    EXPECT_EQ(countRgb(*image, EDGE_RGB, 0, image->height), 64 * 64 - 4 * 16 * 16);
    frame->destroy();
}

TEST_F(SkinFrames, CornersKeepTheirSizeAtAnyFrameSize) {
    auto* frame = new SkinFrame(cornerSource());
    frame->setBorders(16, 16, 16, 16);
    frame->setSize(256, 256);
    auto image = draw(frame);
    EXPECT_EQ(countRgb(*image, CORNER_RGB, 0, image->height), 4 * 16 * 16) << "corners are not stretched";
    EXPECT_EQ(countRgb(*image, EDGE_RGB, 0, image->height), 256 * 256 - 4 * 16 * 16);
    // A 256-unit frame centred on the origin covers -128 to 127 on both axes, with y pointing up.
    // The top left corner therefore spans x -128 to -113 and y 127 to 112; the next pixel inward
    // is already edge, and -129 or 128 is background.
    const struct {
        float x, y;
        std::uint32_t rgb;
    } probes[] = {
        {-128, 127, CORNER_RGB}, {-113, 112, CORNER_RGB}, {-112, 127, EDGE_RGB}, {-128, 111, EDGE_RGB},
        {127, -128, CORNER_RGB}, {112, -113, CORNER_RGB}, {111, -128, EDGE_RGB}, {0, 0, EDGE_RGB},
        {-129, 0, 0u},           {128, 0, 0u},            {0, 128, 0u},          {0, -129, 0u},
    };
    for (const auto& p : probes)
        EXPECT_EQ(rgbAt(*image, p.x, p.y), p.rgb) << p.x << ", " << p.y;
    frame->destroy();
}

TEST_F(SkinFrames, WithoutTopAndBottomBordersOnlyTheMiddleRowIsDrawn) {
    auto* frame = new SkinFrame(cornerSource());
    // Only the first and last borders, left and right, are set; the two between them are top and
    // bottom.
    frame->setBorders(16, 0, 0, 16);
    // The height of -1 falls back to the source's 64, so the frame covers x -100 to 99 and y -32
    // to 31.
    frame->setSize(200, -1);
    // The middle row spans the whole height; its caps show the corners
    // stacked over the left and right edges, 16 wide, never stretched across.
    auto image = draw(frame);
    EXPECT_EQ(rgbAt(*image, -100, 31), CORNER_RGB);
    EXPECT_EQ(rgbAt(*image, -85, 31), CORNER_RGB);
    EXPECT_EQ(rgbAt(*image, -84, 31), EDGE_RGB);
    // The right cap spans x 84 to 99, so 83 is the last column of the stretched middle.
    EXPECT_EQ(rgbAt(*image, 99, -32), CORNER_RGB);
    EXPECT_EQ(rgbAt(*image, 83, -32), EDGE_RGB);
    EXPECT_EQ(countRgb(*image, CORNER_RGB, 0, image->height), 4 * 16 * 16);
    // 12800 pixels less the 1024 in the caps: the middle is stretched from source columns that
    // hold only blue.
    EXPECT_EQ(countRgb(*image, EDGE_RGB, 0, image->height), 200 * 64 - 4 * 16 * 16);
    frame->destroy();
}

TEST_F(SkinFrames, AHeightOfZeroOrLessKeepsTheSourceHeightAndTheWidthIsNeverReplaced) {
    auto* frame = new SkinFrame(cornerSource());
    frame->setBorders(16, 16, 16, 16);
    // The last three cases are smaller than the 32 units two opposite borders take up in width,
    // height or both, and the size is still stored as given.
    const struct {
        float w, h;
        float width, height;
    } cases[] = {{300, -1, 300, 64}, {10, 0, 10, 64}, {0, 100, 0, 100}, {50, 5, 50, 5}};
    for (const auto& c : cases) {
        frame->setSize(c.w, c.h);
        EXPECT_FLOAT_EQ(frame->width, c.width) << c.w << " x " << c.h;
        EXPECT_FLOAT_EQ(frame->height, c.height) << c.w << " x " << c.h;
    }
    frame->destroy();
}

TEST_F(SkinFrames, VertexColoursAreUploadedOnlyWhenTheColourChanges) {
    auto* frame = new SkinFrame(cornerSource());
    Renderable r;
    r.pSkin = frame;
    // The first draw uploads nothing because a new frame's vertices are already white. Going back
    // to white at the end uploads again, so the comparison is with the colour last drawn, not with
    // white.
    const struct {
        std::uint32_t colour;
        int uploads;
    } draws[] = {{0xFFFFFFFFu, 0}, {0x80FF0000u, 1}, {0x80FF0000u, 0}, {0xFFFFFFFFu, 1}};
    for (const auto& d : draws) {
        r.color = d.colour;
        // The write counter keeps running across draws, so each case compares it with its value
        // just before.
        int before = qel->vbufferWriteCount;
        frame->draw(&r);
        EXPECT_EQ(qel->vbufferWriteCount - before, d.uploads) << std::hex << d.colour;
    }
    // The renderable lives on the stack and outlasts the frame, so its pointer is cleared before
    // the frame is destroyed.
    r.pSkin = nullptr;
    frame->destroy();
}

TEST_F(SkinFrames, TheHitRectangleFollowsTheFrameSize) {
    auto* frame = new SkinFrame(cornerSource());
    frame->setSize(300, 100);
    // The left and top limits count as inside, the right and bottom ones do not: x runs from -150
    // up to but not including 150, y from -50 up to but not including 50.
    const struct {
        float x, y;
        bool inside;
    } points[] = {{-150, -50, true}, {149.5f, 49.5f, true}, {150, 0, false}, {0, 50, false}, {-151, 0, false}};
    for (const auto& p : points)
        EXPECT_EQ(frame->isPointInside(D3DXVECTOR3{p.x, p.y, 0}), p.inside) << p.x << ", " << p.y;
    frame->destroy();
}

TEST_F(SkinFrames, ATiledFrameCannotBeBoundToAWidget) {
    Texture* texture = makeFrameTexture({FRAME0_RGB, FRAME1_RGB});
    Loader::registerTexture(texture, "tiled-frames");
    // The real quad is kept aside so that the texture can get it back at the end.
    Skin* quad = texture->skins[1];
    texture->skins[1] = new Skin(); // as a mosaic frame of a tiled texture would be
    // The call runs in a child process, so its exit leaves this one going. Frame 0 is still a quad
    // and passes; the message names index 1.
    EXPECT_EXIT(SkinFrame::requireQuadFrames(texture, 2, "Test::bind"), testing::ExitedWithCode(255),
                "Frame 1 of texture 'tiled-frames' is not a plain quad\\.");
    texture->skins[1]->destroy();
    texture->skins[1] = quad;
}

} // namespace
