// Textures, quads, mosaics, fills and vertex buffers drawn on the test
// display (640 x 480, 32-bit back buffer) and read back pixel for pixel.
#include "engine/core/config/MemoryIniFile.h"
#include "engine/core/engine/Context.h"
#include "engine/core/engine/Qel.h"
#include "engine/core/storage/ErrorManager.h"
#include "engine/core/storage/FileManager.h"
#include "engine/media/drawing/Camera.h"
#include "engine/media/drawing/FloatRect.h"
#include "engine/media/drawing/MosaicSkin.h"
#include "engine/media/drawing/Quad.h"
#include "engine/media/drawing/Renderable.h"
#include "engine/media/drawing/Texture.h"
#include "engine/media/drawing/VertexBuffer.h"
#include "engine/media/graphics/QelGraphics.h"
#include "engine/media/images/MemoryImageFile.h"
#include "platform/d3d8/D3D8.h"
#include "platform/d3d8/GLTexture.h"
#include "platform/win32/WinWindow.h"

#include "support/TestWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Draws small scenes through the engine's graphics layer and compares the captured picture with
// values worked out from the source image. Typically a test writes an image, with a side .ini file
// where it needs several skins, loads it as a Texture, puts a skin on a Renderable and passes the
// drawing to frame(). That method clears, sets up the camera, draws and captures; pixel() and
// expectBlock() read the last capture, so it has to run before them. Other tests look at engine
// counters, vertex arrays or locked texels instead.
constexpr std::uint32_t BACKGROUND = 0xFF000000u;

// A pattern in which neighbouring texels differ in every channel.
std::uint32_t patternTexel(int x, int y) {
    // The colour depends on the position, so a picture shifted by one pixel does not match. Texel
    // (0, 0) is red 20, green 40, blue 60; its right neighbour is 57, 45, 61.
    auto r = static_cast<std::uint32_t>((x * 37 + y * 11 + 20) & 0xff);
    auto g = static_cast<std::uint32_t>((y * 53 + x * 5 + 40) & 0xff);
    auto b = static_cast<std::uint32_t>((x * y * 3 + x + 60) & 0xff);
    return 0xFF000000u | r << 16 | g << 8 | b;
}

// Gives each test its own window, engine, graphics object and screen, plus a scratch folder for
// images.
class DrawingDisplay : public ::testing::Test {
protected:
    // The order matters: the engine is opened on the window, its configuration is set before the
    // graphics object is created, and the screen comes last, when the engine is complete.
    void SetUp() override {
        dir = testsupport::makeScratchDataFolder("drawing");
        window = testsupport::openTestWindow("drawing test");
        ASSERT_NE(window, nullptr) << getWindowError();
        engine = testsupport::openTestEngine(window);
        testsupport::configureWindowed640(*engine->pConfig);
        engine->pFileManager = new FileManager(false, false);
        graphics = new QelGraphics();
        engine->pQelGraphics = graphics;
        screen = new Context();
    }
    // Undoes SetUp() backwards: the screen goes while the engine it belongs to still exists.
    void TearDown() override {
        delete screen;
        testsupport::closeTestEngine(engine, window);
    }

    std::string writeImage(const std::string& name, int w, int h,
                           const std::function<std::uint32_t(int, int)>& texel = patternTexel) {
        // Fills the image row by row from texel(x, y), with (0, 0) as the first pixel stored, and
        // returns the full path for loading.
        MemoryImageFile image(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.pImageData[y * w + x] = texel(x, y);
        std::string path = (dir / name).string();
        // The length test comes first because size() - 4 would wrap round for a shorter name and
        // make substr() throw. Any ending other than .bmp is saved as TGA.
        if (name.size() > 4 && name.substr(name.size() - 4) == ".bmp")
            image.saveBMP(path);
        else
            image.saveTGA(path);
        return path;
    }
    // The temporary stream closes at the end of the statement, so the text is complete before a
    // Texture looks for it.
    void writeText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

    // Setting the flag alone does not reach the device; setGlobalRenderState() passes it on.
    void setFilter(bool bBilinear) {
        graphics->bBilinearFilter = bBilinear;
        graphics->setGlobalRenderState();
    }
    // Clears, draws through the screen (its camera, then draw) and reads the
    // picture back.
    void frame(const std::function<void()>& draw, std::uint32_t clearColour = BACKGROUND) {
        graphics->clear(UColor(clearColour));
        IDirect3DDevice8* d = graphics->dxDevice;
        d->BeginScene();
        // Renderables are culled against the current context's camera, so the screen has to be
        // current while draw() runs. The previous context and view transform are put back
        // afterwards, so one frame does not affect the next.
        Context* saved = qel->pCurrentContext;
        qel->pCurrentContext = screen;
        D3DMATRIX view;
        d->GetTransform(D3DTS_VIEW, &view);
        screen->pCamera->render();
        draw();
        d->SetTransform(D3DTS_VIEW, &view);
        qel->pCurrentContext = saved;
        d->EndScene();
        // The capture is taken after EndScene(), when the drawing is finished. picture takes
        // ownership of it and deletes the previous one.
        picture.reset(graphics->grabBackBuffer(nullptr));
    }
    // Drops the alpha byte, so expected values are compared as plain 24-bit colours. Coordinates
    // are not range checked and must lie inside the picture.
    std::uint32_t pixel(int x, int y) const { return picture->pImageData[y * picture->width + x] & 0xFFFFFFu; }
    // Pixel of the logical screen's top-left corner for a world point at depth 0.
    static int column(float worldX) { return static_cast<int>(worldX) + 320; }
    // World y grows upwards and picture rows grow downwards: y = 50 is row 190 and y = -50 is row
    // 290.
    static int row(float worldY) { return 240 - static_cast<int>(worldY); }

    // Every pixel of the w x h block at (left, top) equals expect(x, y), and
    // the ring of pixels around it shows the background.
    void expectBlock(int left, int top, int w, int h, const std::function<std::uint32_t(int, int)>& expect,
                     std::uint32_t background = BACKGROUND & 0xFFFFFFu) {
        int wrong = 0;
        // Starts at -1 and runs through h and w to take in the surrounding ring, so the block must
        // lie at least one pixel inside the picture.
        for (int y = -1; y <= h; ++y)
            for (int x = -1; x <= w; ++x) {
                bool inside = x >= 0 && y >= 0 && x < w && y < h;
                std::uint32_t want = inside ? expect(x, y) & 0xFFFFFFu : background;
                std::uint32_t got = pixel(left + x, top + y);
                // wrong goes up only on a mismatch, and just the first five are reported in
                // detail. The check after the loops gives the total.
                if (got != want && wrong++ < 5)
                    ADD_FAILURE() << "pixel " << x << ", " << y << " of the block: got " << std::hex << got
                                  << " want " << want;
            }
        EXPECT_EQ(wrong, 0);
    }

    fs::path dir;
    HWND window = nullptr;
    std::unique_ptr<Qel> engine;
    QelGraphics* graphics = nullptr;
    Context* screen = nullptr;
    std::unique_ptr<MemoryImageFile> picture;
};

TEST_F(DrawingDisplay, UnscaledQuadsReproduceTheirTexelsWithEitherFilter) {
    std::string path = writeImage("sheet.tga", 96, 64);
    // The skins lie inside a larger pattern, so sampling beyond a rectangle brings in a foreign
    // texel that shows up in the ring. Widths and heights cover even, odd and single-pixel sizes.
    writeText(path + ".ini", "[Skin 0]\nleft=3\ntop=2\nwidth=32\nheight=16\n"
                             "[Skin 1]\nleft=40\ntop=5\nwidth=31\nheight=17\n"
                             "[Skin 2]\nleft=7\ntop=30\nwidth=1\nheight=1\n");
    Texture texture(path, 0);
    ASSERT_EQ(texture.skins.size(), 3u);
    struct Sprite {
        int skin, left, top, w, h;
        float x, y;
    };
    // Repeats the rectangles from the side file and adds a world position for each.
    const Sprite sprites[] = {{0, 3, 2, 32, 16, -100, 50}, {1, 40, 5, 31, 17, 17, -33}, {2, 7, 30, 1, 1, 200, 200}};
    for (bool bBilinear : {false, true}) {
        setFilter(bBilinear);
        for (const Sprite& s : sprites) {
            SCOPED_TRACE(testing::Message() << "skin " << s.skin << (bBilinear ? " bilinear" : " point"));
            Renderable r;
            // The skin is assigned before setPosition(), which works out the bounds used for
            // culling from it.
            r.pSkin = texture.skins[static_cast<std::size_t>(s.skin)];
            r.setPosition(s.x, s.y, 0);
            frame([&] { r.render(); });
            // An odd size is shifted half a pixel by its origin, so the
            // top-left texel lands on a whole pixel either way.
            int left = column(s.x) - s.w / 2, top = row(s.y) - s.h / 2;
            // Skin 1 is 31 x 17 at (17, -33): left is 337 - 15 = 322 and top is 273 - 8 = 265.
            // Block coordinates plus the skin's corner give the texel expected there.
            expectBlock(left, top, s.w, s.h, [&](int x, int y) { return patternTexel(s.left + x, s.top + y); });
        }
    }
}

// At 300 x 100 the image is too wide for one 256-texel tile but not too high, hence two columns
// and one row. The mosaic still reports the size of the whole image.
TEST_F(DrawingDisplay, MosaicDrawnOneToOneEqualsTheSourceAcrossTheSeam) {
    std::string path = writeImage("wide.bmp", 300, 100);
    Texture texture(path, 0);
    ASSERT_EQ(texture.skins.size(), 1u);
    auto* mosaic = dynamic_cast<MosaicSkin*>(texture.skins[0]);
    ASSERT_NE(mosaic, nullptr);
    EXPECT_EQ(mosaic->columns, 2);
    EXPECT_EQ(mosaic->rows, 1);
    EXPECT_FLOAT_EQ(mosaic->width, 300);
    EXPECT_FLOAT_EQ(mosaic->height, 100);
    int tiles = 0;
    // The tiles hang in a linked list under the texture, one for each cell of the grid.
    for (BasicLink* it = texture.subTextures->first; it; it = it->next)
        ++tiles;
    EXPECT_EQ(tiles, 2);
    EXPECT_FALSE(texture.bAlpha);
    for (bool bBilinear : {false, true}) {
        SCOPED_TRACE(bBilinear ? "bilinear" : "point");
        setFilter(bBilinear);
        Renderable r;
        r.pSkin = mosaic;
        r.setPosition(0, 0, 0);
        frame([&] { r.render(); });
        // The block starts at column 170, row 190 and has the image's own size, so pattern and
        // block coordinates are the same and a gap or overlap at the seam shifts the rest.
        expectBlock(column(-150), row(50), 300, 100, patternTexel);
    }
}

TEST_F(DrawingDisplay, MosaicBordersLetFilteringSampleAcrossTheSeam) {
    // Off the pixel grid, bilinear filtering mixes neighbouring
    // texels, the two at the seam included (from the left tile one way, from
    // the right tile the other): the mosaic must match the same image drawn
    // from one large texture.
    std::string path = writeImage("seam.bmp", 300, 100);
    setFilter(true);
    // The flag matters when a texture is loaded, not when it is drawn: whole stays a single large
    // texture although the flag is on again by the time of the draws.
    graphics->bSimulate256x256TextureHW = false;
    Texture whole(path, 0);
    // If the image had been split here too, the comparison would be between two mosaics and prove
    // nothing.
    ASSERT_GE(whole.realWidth, 300);
    graphics->bSimulate256x256TextureHW = true;
    Texture mosaic(path, 0);
    ASSERT_NE(dynamic_cast<MosaicSkin*>(mosaic.skins[0]), nullptr);
    // Draws at an offset from the pixel grid and hands the capture over. Releasing it from picture
    // matters, because the next frame() would otherwise delete it.
    auto drawn = [&](Texture& texture, float offset) {
        Renderable r;
        r.pSkin = texture.skins[0];
        r.setPosition(offset, offset, 0);
        frame([&] { r.render(); });
        return std::unique_ptr<MemoryImageFile>(picture.release());
    };
    // At half a pixel neighbouring texels mix equally; at a quarter to either side one neighbour
    // weighs more, which tests the border of both tiles.
    for (float offset : {0.5f, 0.25f, -0.25f}) {
        auto expected = drawn(whole, offset);
        auto got = drawn(mosaic, offset);
        // The image's own edges are left out: there the large texture
        // samples beyond the image, the mosaic its replicated border.
        int worst = 0, worstX = 0, worstY = 0;
        // Covers columns 172 to 467 and rows 192 to 287, leaving out two pixels at each side of
        // the 300 x 100 picture.
        for (int y = row(48); y < row(-48); ++y)
            for (int x = column(-148); x < column(148); ++x)
                for (int shift : {0, 8, 16}) {
                    // Colours are compared channel by channel, as a difference between packed
                    // values would mix them. The largest difference and its place are kept for the
                    // message.
                    int a = static_cast<int>((expected->pImageData[y * 640 + x] >> shift) & 0xff);
                    int b = static_cast<int>((got->pImageData[y * 640 + x] >> shift) & 0xff);
                    if (std::abs(a - b) > worst)
                        worst = std::abs(a - b), worstX = x, worstY = y;
                }
        // One step per channel is allowed, since the two draws interpolate from different texture
        // coordinates.
        EXPECT_LE(worst, 1) << "offset " << offset << " at pixel " << worstX << ", " << worstY;
    }
}

TEST_F(DrawingDisplay, HalvedImageDrawnAtFullSizeShowsTwoByTwoBlocks) {
    // Opaque (no alpha channel): halving would otherwise lower the alpha to
    // 252 and blending would darken every pixel.
    std::string path = writeImage("halve.bmp", 300, 100);
    Texture texture(path, TEXTURE_HALVE);
    // Sizes are reported in the units of the original image: the real texture is 256 wide and
    // width is 256 * 2 = 512. The halved image is 150 texels wide and fits one texture, so the
    // skin is a Quad and not a mosaic.
    EXPECT_EQ(texture.scaleFactor, 2);
    EXPECT_EQ(texture.width, 512);
    EXPECT_EQ(texture.realWidth, 256);
    ASSERT_EQ(texture.skins.size(), 1u);
    auto* quad = dynamic_cast<Quad*>(texture.skins[0]);
    ASSERT_NE(quad, nullptr);
    EXPECT_FLOAT_EQ(quad->width, 300);
    EXPECT_FLOAT_EQ(quad->height, 100);
    // The same fraction as 150 halved texels in a real width of 256.
    EXPECT_FLOAT_EQ(quad->uvRect.u2, 300.0f / 512.0f);
    // The expected picture comes from halving a second copy of the image apart from the texture.
    MemoryImageFile halved(path);
    halved.halveSize();
    Renderable r;
    r.pSkin = quad;
    r.setPosition(0, 0, 0);
    // Point sampling keeps the blocks sharp; bilinear filtering would blend across their borders.
    setFilter(false);
    frame([&] { r.render(); });
    // Each halved texel covers two pixels both ways: x of 0 and 1 read texel 0, x of 298 and 299
    // read texel 149, the last in a row of 150.
    expectBlock(column(-150), row(50), 300, 100,
                [&](int x, int y) { return static_cast<std::uint32_t>(halved.pImageData[(y / 2) * 150 + x / 2]); });
}

TEST_F(DrawingDisplay, FillCoversExactlyItsPixelRectangleWithCornersInAnyOrder) {
    // The same rectangle with its corners swapped left to right, top to bottom and both. The
    // result must be 30 x 20 pixels each time, so a reversed winding may not make it vanish.
    const FloatRect rects[] = {{-10, 5, 20, -15}, {20, -15, -10, 5}, {-10, -15, 20, 5}, {20, 5, -10, -15}};
    for (const FloatRect& rect : rects) {
        frame([&] { rect.fill(UColor(0xFF20C040u)); });
        expectBlock(column(-10), row(5), 30, 20, [](int, int) { return 0x20C040u; });
    }
    // Four fills of four vertices each; the engine is new, so the count began at 0.
    EXPECT_EQ(qel->vertexCount, 16);
}

TEST_F(DrawingDisplay, ColourRulesOfTheDrawnQuad) {
    // The colour under the transparent half is left in place, so it would show if alpha were
    // ignored. TGA is used because the alpha has to survive saving and loading.
    std::string path = writeImage("colours.tga", 16, 16, [](int x, int y) {
        // The right half is fully transparent.
        return x < 8 ? patternTexel(x, y) : (patternTexel(x, y) & 0xFFFFFFu);
    });
    Texture texture(path, 0);
    Renderable r;
    r.pSkin = texture.skins[0];
    r.setPosition(0, 0, 0);
    // A backdrop other than black tells an untouched pixel from one that was drawn black.
    const std::uint32_t backdrop = 0xFF336699u;
    // The tolerance applies to the opaque left half. The transparent half must equal the backdrop
    // exactly.
    auto expectOpaqueHalf = [&](const std::function<std::uint32_t(int, int)>& expect, int tolerance) {
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                std::uint32_t got = pixel(column(-8) + x, row(8) + y);
                std::uint32_t want = x < 8 ? expect(x, y) : (backdrop & 0xFFFFFFu);
                for (int shift : {0, 8, 16}) {
                    int g = static_cast<int>((got >> shift) & 0xff), w = static_cast<int>((want >> shift) & 0xff);
                    ASSERT_LE(std::abs(g - w), x < 8 ? tolerance : 0) << x << ", " << y << " shift " << shift;
                }
            }
    };
    // White selects the texture alone: exact.
    frame([&] { r.render(); }, backdrop);
    expectOpaqueHalf(patternTexel, 0);
    // Another colour modulates each channel.
    r.color = UColor(0xFF8040C0u);
    frame([&] { r.render(); }, backdrop);
    // Each channel is texel * colour / 255. The red of texel (0, 0) is 20 * 128 / 255, about 10.
    // One step of difference is allowed for rounding.
    expectOpaqueHalf(
        [](int x, int y) {
            std::uint32_t t = patternTexel(x, y), out = 0;
            const std::uint32_t c = 0x8040C0u;
            for (int shift : {0, 8, 16})
                out |= (((t >> shift) & 0xff) * ((c >> shift) & 0xff) / 255) << shift;
            return out;
        },
        1);
    // Alpha 0 leaves the target untouched.
    r.color = UColor(0x00FFFFFFu);
    frame([&] { r.render(); }, backdrop);
    // Background and block are the same colour here, so this asks for no change at all, on the
    // opaque texels either.
    expectBlock(column(-8), row(8), 16, 16, [&](int, int) { return backdrop; }, backdrop & 0xFFFFFFu);
    // An untextured fill after a textured renderable shows its own colour.
    r.color = UColor(0xFFFFFFFFu);
    // The fill follows the textured draw within one frame, while that texture may still be
    // selected on the device. It lies away from the sprite, so its colour can be checked alone.
    frame(
        [&] {
            r.render();
            FloatRect{100, 100, 110, 90}.fill(UColor(0xFF10E080u));
        },
        backdrop);
    expectBlock(column(100), row(100), 10, 10, [](int, int) { return 0x10E080u; }, backdrop & 0xFFFFFFu);
}

TEST_F(DrawingDisplay, TexturesAndVertexBuffersSurviveAReset) {
    std::string path = writeImage("reset.tga", 40, 24);
    Texture texture(path, 0);
    Renderable r;
    r.pSkin = texture.skins[0];
    r.setPosition(0, 0, 0);
    // Taken after the texture and its quad are complete, so later writes to vertex buffers would
    // show as a difference.
    int writes = qel->vbufferWriteCount;
    ASSERT_TRUE(graphics->restorePresentation(true));
    // Applies the global render state again after the reset and selects point sampling for an
    // exact comparison.
    setFilter(false);
    frame([&] { r.render(); });
    expectBlock(column(-20), row(12), 40, 24, patternTexel);
    // Neither the reset nor the draw after it wrote the vertices again, so the buffer must have
    // kept its contents.
    EXPECT_EQ(qel->vbufferWriteCount, writes);
}

// Follows one buffer through drawing, colour changes, resizing and a fatal primitive type. The
// parts build on each other: later checks use the colours and write counts left by earlier ones.
TEST_F(DrawingDisplay, VertexBufferDrawsCountAndColours) {
    VertexBuffer buffer(6);
    // Gives x the vertex's index, so the resize check further down can recognise the old contents.
    for (int i = 0; i < 6; ++i)
        buffer.pVertexData[i].set(static_cast<float>(i), 0, 0, 0xFFFFFFFFu, 0, 0);
    buffer.upload();
    Texture texture(16, 16);
    struct Draw {
        bool bTexture;
        int type, first, count;
        int counted;
    };
    // A count of -1 means the rest of the buffer, so starting at 2 of 6 gives 4. A range that runs
    // past the end, starts below 0 or leaves nothing, such as starting at 6, draws nothing and
    // counts 0.
    const Draw draws[] = {
        {true, PRIMITIVE_TRIANGLESTRIP, 0, -1, 6}, {false, PRIMITIVE_LINELIST, 0, 5, 5},
        {false, PRIMITIVE_LINESTRIP, 2, -1, 4},    {false, PRIMITIVE_POINTLIST, 5, 1, 1},
        {false, PRIMITIVE_TRIANGLELIST, 0, 7, 0},  {false, PRIMITIVE_TRIANGLELIST, -1, 3, 0},
        {false, PRIMITIVE_TRIANGLEFAN, 7, -1, 0},  {false, PRIMITIVE_TRIANGLEFAN, 6, -1, 0},
    };
    // Drawing is allowed only between BeginScene() and EndScene().
    graphics->dxDevice->BeginScene();
    for (const Draw& d : draws) {
        int before = qel->vertexCount;
        buffer.draw(d.bTexture ? &texture : nullptr, d.type, d.first, d.count);
        EXPECT_EQ(qel->vertexCount - before, d.counted) << d.type << " " << d.first << " " << d.count;
    }
    graphics->dxDevice->EndScene();
    VertexBuffer empty;
    // An empty buffer returns before the primitive type is looked at, so 9 is harmless here, while
    // a filled buffer with an unknown type is fatal at the end of this test.
    empty.draw(nullptr, 9, 0, -1);
    EXPECT_EQ(empty.dxVBuffer, nullptr);

    int writes = qel->vbufferWriteCount;
    // The vertices are white already, so nothing is written unless the second argument forces it.
    // The forced write and the change to red make the two counted below.
    buffer.setColor(0xFFFFFFFFu, false);
    EXPECT_EQ(qel->vbufferWriteCount, writes);
    buffer.setColor(0xFFFFFFFFu, true);
    buffer.setColor(0x80FF0000u, false);
    EXPECT_EQ(qel->vbufferWriteCount, writes + 2);
    EXPECT_EQ(buffer.pVertexData[5].color, 0x80FF0000u);

    // With texture factor support the colour is kept in vertex 0 alone and the buffer is not
    // written. Vertex 1 still holds the earlier red, and the next draw passes the new colour to
    // the device as a render state.
    graphics->bTFACTORSupport = true;
    buffer.setColor(0xFF00FF00u, false);
    EXPECT_EQ(qel->vbufferWriteCount, writes + 2);
    EXPECT_EQ(buffer.pVertexData[0].color, 0xFF00FF00u);
    EXPECT_EQ(buffer.pVertexData[1].color, 0x80FF0000u);
    buffer.draw(nullptr, PRIMITIVE_LINELIST, 0, 2);
    DWORD factor = 0;
    graphics->dxDevice->GetRenderState(D3DRS_TEXTUREFACTOR, &factor);
    EXPECT_EQ(factor, 0xFF00FF00u);
    // In this mode a draw leaves the texture factor alone, so the device still has the green from
    // the draw before and not the new blue.
    graphics->bCaptureAlpha = true;
    buffer.setColor(0xFF0000FFu, false);
    buffer.draw(nullptr, PRIMITIVE_LINELIST, 0, 2);
    graphics->dxDevice->GetRenderState(D3DRS_TEXTUREFACTOR, &factor);
    EXPECT_EQ(factor, 0xFF00FF00u);
    graphics->bCaptureAlpha = false;
    graphics->bTFACTORSupport = false;

    // Asking for the current size keeps the array and its contents. A different size changes the
    // vertex count, and 0 releases both the array and the device buffer.
    Vertex* kept = buffer.pVertexData;
    buffer.setSize(6);
    EXPECT_EQ(buffer.pVertexData, kept);
    EXPECT_FLOAT_EQ(buffer.pVertexData[5].x, 5);
    buffer.setSize(4);
    EXPECT_EQ(buffer.vertices, 4);
    buffer.setSize(0);
    EXPECT_EQ(buffer.pVertexData, nullptr);
    EXPECT_EQ(buffer.dxVBuffer, nullptr);

    VertexBuffer four(4);
    // The hook is cleared inside the child process alone, so the error ends that child with code
    // 255 while the hook of this process stays set.
    EXPECT_EXIT(
        {
            ErrorManager::graphicsHook = nullptr;
            four.draw(nullptr, 6, 0, -1);
        },
        testing::ExitedWithCode(255), "Unknown primitive type 6");
}

TEST_F(DrawingDisplay, DebugOverlayRepeatsTheDrawAndLeavesTheBufferWhite) {
    Texture texture(16, 16);
    VertexBuffer buffer(4);
    // The colour is deliberately not white, because the overlay is expected to leave white behind
    // and not to restore this value.
    for (int i = 0; i < 4; ++i)
        buffer.pVertexData[i].set(0, 0, 0, 0xFF123456u, 0, 0);
    buffer.upload();
    qel->debugLevel = RENDER_DEBUG_OVERLAY | RENDER_DEBUG_OUTLINE;
    graphics->dxDevice->BeginScene();
    buffer.draw(&texture, PRIMITIVE_TRIANGLESTRIP, 0, -1);
    graphics->dxDevice->EndScene();
    // Twelve vertices are three passes over the four: the normal draw and two more for the debug
    // modes.
    EXPECT_EQ(qel->vertexCount, 12);
    EXPECT_EQ(buffer.pVertexData[3].color, 0xFFFFFFFFu);
    qel->debugLevel = 0;
}

TEST_F(DrawingDisplay, SideFilesGiveSkinsTheirRectanglesAndOrigins) {
    std::string path = writeImage("skins.tga", 64, 32);
    // Skin 0 has an odd width, skin 2 an odd height, and skin 1 an odd width plus an adjustment,
    // so the half-pixel shift and the adjustment can be told apart.
    writeText(path + ".ini", "[Skin 0]\nleft=0\ntop=0\nwidth=5\nheight=4\n"
                             "[Skin 1]\nleft=10\ntop=4\nwidth=5\nheight=4\norigin_adjust_x=2\norigin_adjust_y=3\n"
                             "[Skin 2]\nleft=20\ntop=0\nwidth=6\nheight=7\n");
    Texture texture(path, 0);
    ASSERT_EQ(texture.skins.size(), 3u);
    struct Row {
        float x, y;
        PixelRect rect;
    };
    // An odd width gives x = -0.5 and an odd height y = 0.5. Skin 1 subtracts its x adjustment,
    // -0.5 - 2 = -2.5, and adds its y adjustment, 0 + 3. The rectangles are listed as left, top,
    // bottom, right.
    const Row rows[] = {{-0.5f, 0, {0, 0, 4, 5}}, {-2.5f, 3, {10, 4, 8, 15}}, {0, 0.5f, {20, 0, 7, 26}}};
    for (std::size_t i = 0; i < 3; ++i) {
        auto* quad = static_cast<Quad*>(texture.skins[i]);
        EXPECT_FLOAT_EQ(quad->origin.x, rows[i].x) << i;
        EXPECT_FLOAT_EQ(quad->origin.y, rows[i].y) << i;
        EXPECT_EQ(quad->pixelRect.left, rows[i].rect.left);
        EXPECT_EQ(quad->pixelRect.bottom, rows[i].rect.bottom);
        EXPECT_FLOAT_EQ(quad->width, static_cast<float>(rows[i].rect.width()));
        EXPECT_FLOAT_EQ(quad->height, static_cast<float>(rows[i].rect.height()));
    }

    // No side file, or one without sections: one skin on the whole image.
    std::string plain = writeImage("plain.tga", 20, 10);
    std::string empty = writeImage("empty.tga", 20, 10);
    writeText(empty + ".ini", "\n");
    for (const std::string& p : {plain, empty}) {
        Texture t(p, 0);
        ASSERT_EQ(t.skins.size(), 1u);
        auto* quad = static_cast<Quad*>(t.skins[0]);
        EXPECT_FLOAT_EQ(quad->width, 20);
        EXPECT_FLOAT_EQ(quad->height, 10);
        // The small image sits in a 256-wide texture, and imageWidth keeps its true width.
        EXPECT_EQ(t.realWidth, 256);
        EXPECT_EQ(t.imageWidth, 20);
    }

    std::string gap = writeImage("gap.tga", 20, 10);
    // Skin numbers must run without a gap: with 0 and 2 present the loader asks for section 1 and
    // stops on its first key.
    writeText(gap + ".ini", "[Skin 0]\nleft=0\ntop=0\nwidth=5\nheight=4\n[Skin 2]\nleft=0\ntop=0\nwidth=5\nheight=4\n");
    EXPECT_EXIT(
        {
            ErrorManager::graphicsHook = nullptr;
            Texture t(gap, 0);
        },
        testing::ExitedWithCode(255), "Key 'left' could not be found in section 'Skin 1'");
    // On the 20 x 10 image these reach x = 21, start at -1, reach y = 11 and have no width. Each
    // must be refused while loading.
    const char* outside[] = {"left=16\ntop=0\nwidth=5\nheight=4\n", "left=-1\ntop=0\nwidth=5\nheight=4\n",
                             "left=0\ntop=7\nwidth=5\nheight=4\n", "left=0\ntop=0\nwidth=0\nheight=4\n"};
    for (const char* keys : outside) {
        // The image and side file are written anew for each case under the same name, and the
        // texture is loaded only in the child process.
        std::string bad = writeImage("bad.tga", 20, 10);
        writeText(bad + ".ini", std::string("[Skin 0]\n") + keys);
        EXPECT_EXIT(
            {
                ErrorManager::graphicsHook = nullptr;
                Texture t(bad, 0);
            },
            testing::ExitedWithCode(255), "Skin 0 .* in '.*bad.tga.ini' lies outside the 20x10 image")
            << keys;
    }
}

TEST_F(DrawingDisplay, QuadsFromPixelRectanglesTilesAndCopies) {
    Texture texture(256, 256);
    Quad quad;
    quad.pTexture = &texture;
    // The order is left, top, bottom, right, so this is 32 x 32. Dividing by the texture size of
    // 256 gives u from 8 / 256 to 40 / 256 and v from 16 / 256 to 48 / 256.
    quad.setPixelRect(PixelRect{8, 16, 48, 40});
    EXPECT_FLOAT_EQ(quad.uvRect.u1, 0.03125f);
    EXPECT_FLOAT_EQ(quad.uvRect.v1, 0.0625f);
    EXPECT_FLOAT_EQ(quad.uvRect.u2, 0.15625f);
    EXPECT_FLOAT_EQ(quad.uvRect.v2, 0.1875f);
    EXPECT_FLOAT_EQ(quad.width, 32);
    EXPECT_FLOAT_EQ(quad.height, 32);
    // Vertex 0 is the upper left corner, at half the size from the centre with y upwards. Vertex 3
    // is on the right side and carries u2.
    const Vertex& topLeft = quad.vertices.pVertexData[0];
    EXPECT_FLOAT_EQ(topLeft.x, -16);
    EXPECT_FLOAT_EQ(topLeft.y, 16);
    EXPECT_FLOAT_EQ(quad.vertices.pVertexData[3].u, 0.15625f);

    // Mirrored UVs give a negative width.
    quad.uvRect = {0.5f, 0, 0.25f, 1};
    // (0.25 - 0.5) * 256 = -64; the sign keeps the mirroring.
    quad.setSizeFromTexture();
    EXPECT_FLOAT_EQ(quad.width, -64);

    Quad tile;
    tile.pTexture = &texture;
    tile.bTile = 1;
    // A tiled quad repeats its texture instead of stretching it: 512 units across 256 texels is
    // two repeats. The coordinates are measured from the quad's centre, so the top edge at y = 32
    // has v = -32 / 256.
    tile.setSize(512, 64);
    EXPECT_FLOAT_EQ(tile.vertices.pVertexData[1].u - tile.vertices.pVertexData[0].u, 2.0f);
    EXPECT_FLOAT_EQ(tile.vertices.pVertexData[0].v, -32.0f / 256);
    tile.tileOffset = {16, 0, 0};
    // Called again with the same size because the offset reaches the vertices only when they are
    // rebuilt. The left edge becomes (-256 - 16) / 256.
    tile.setSize(512, 64);
    EXPECT_FLOAT_EQ(tile.vertices.pVertexData[0].u, (-256.0f - 16) / 256);

    // A copy has a buffer of its own and no place in the tree.
    QelBase parent;
    auto* original = new Quad();
    parent.addChild(original);
    original->pTexture = &texture;
    original->setPixelRect(PixelRect{0, 0, 10, 20});
    original->origin = {1, 2, 0};
    // The texture is shared and the size and origin are taken over, but the copy must not write
    // into the original's vertices or appear under its parent.
    Quad copy(*original);
    EXPECT_EQ(copy.getParent(), nullptr);
    EXPECT_NE(copy.vertices.dxVBuffer, original->vertices.dxVBuffer);
    EXPECT_EQ(copy.getTexture(), &texture);
    EXPECT_FLOAT_EQ(copy.width, 20);
    EXPECT_FLOAT_EQ(copy.origin.y, 2);
    EXPECT_FLOAT_EQ(copy.vertices.pVertexData[3].x, 10);
    // Changing the copy's colour and finding the original still white shows that the vertex arrays
    // are separate too.
    copy.vertices.pVertexData[0].color = 0x12345678u;
    EXPECT_EQ(original->vertices.pVertexData[0].color, 0xFFFFFFFFu);
}

TEST_F(DrawingDisplay, SelectCountsATextureOncePerFrame) {
    Texture texture(64, 32);
    // Counting is tied to the frame number, so it is set by hand here and moved on below to let
    // the texture count once more.
    qel->frameCount = 5;
    for (int i = 0; i < 100; ++i)
        texture.select();
    EXPECT_EQ(qel->textureCount, 1);
    // The pixel count uses the real size of 256 x 256, not the 64 x 32 that was asked for.
    EXPECT_EQ(qel->texturePixelCount, 256 * 256);
    qel->frameCount = 6;
    texture.select();
    EXPECT_EQ(qel->textureCount, 2);
}

TEST_F(DrawingDisplay, ClearFillsWithZeroOrTheColourMask) {
    Texture texture(32, 32);
    PixelRect part{4, 4, 8, 12};
    // First the whole texture is set to 0, then one part to white with zero alpha, so the border
    // between them can be checked.
    texture.clear(nullptr, false);
    texture.clear(&part, true);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture.dxTexture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Pitch is in bytes, so the row is found on a byte pointer before it is read as 32-bit texels.
    // The pointer is valid only until UnlockRect().
    auto texel = [&](int x, int y) {
        return reinterpret_cast<const std::uint32_t*>(static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch)[x];
    };
    // The part spans x 4 to 11 and y 4 to 7, with right and bottom excluded. (4, 4) and (11, 7)
    // are its outer texels; (12, 7) and (4, 8) lie just outside.
    EXPECT_EQ(texel(4, 4), 0x00FFFFFFu);
    EXPECT_EQ(texel(11, 7), 0x00FFFFFFu);
    EXPECT_EQ(texel(12, 7), 0u);
    EXPECT_EQ(texel(4, 8), 0u);
    // The far corner of the real 256 x 256 texture is cleared as well, well beyond the 32 x 32
    // requested.
    EXPECT_EQ(texel(255, 255), 0u);
    texture.dxTexture->UnlockRect(0);
}

TEST_F(DrawingDisplay, SixteenBitDisplaysDitherUnlessTold) {
    std::string path = writeImage("dither.tga", 16, 16);
    struct Row {
        int bits;
        int flags;
        bool bDithered;
    };
    const Row rows[] = {{16, 0, true}, {16, TEXTURE_NODITHER, false}, {32, 0, false}};
    qel->ditherDepth = 15;
    for (const Row& row : rows) {
        // Only the recorded depth changes; the display stays as it is. It is read while loading,
        // so it is set before the texture is made, and the last row puts it back to 32.
        graphics->backBufferBits = row.bits;
        Texture texture(path, row.flags);
        D3DLOCKED_RECT locked;
        ASSERT_EQ(texture.dxTexture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        bool bLowBits = false;
        // Gathers the three lowest bits of each colour channel over the image. Dithering to the
        // reduced depth leaves them all 0, while the untouched pattern has some set.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                bLowBits |= (reinterpret_cast<const std::uint32_t*>(static_cast<const BYTE*>(locked.pBits) +
                                                                     y * locked.Pitch)[x] &
                             0x070707u) != 0;
        texture.dxTexture->UnlockRect(0);
        EXPECT_EQ(bLowBits, !row.bDithered) << row.bits << " " << row.flags;
    }
}


TEST_F(DrawingDisplay, ParkedImagesDrawTheSameWhenMadeAgainAndASecondNameStoresNoMore) {
    // A single texture with two skins and a two-tile mosaic: parked, they
    // hold no GL store; made again by a hold, or by a draw without one, after
    // being parked as idle, and loaded under a second name, they draw exactly
    // what they drew at first.
    std::string sheet = writeImage("sheet.tga", 96, 64);
    writeText(sheet + ".ini", "[Skin 0]\nleft=3\ntop=2\nwidth=32\nheight=16\n[Skin 1]\nleft=40\ntop=5\nwidth=31\nheight=17\n");
    std::string wide = writeImage("wide.bmp", 300, 100);
    setFilter(true);
    for (const std::string& path : {sheet, wide}) {
        SCOPED_TRACE(path);
        // The byte count covers the whole process, so it is measured again for each image before
        // its texture exists.
        const std::size_t none = GLTexture::storedBytes();
        auto texture = std::make_unique<Texture>(path, 0);
        // Draws the skins side by side, off the pixel grid so that filtering mixes texels and a
        // mosaic's tile borders matter. The picture is copied out whole, and later draws must
        // equal it exactly.
        auto drawAll = [&](Texture& t) {
            frame([&] {
                for (std::size_t i = 0; i < t.skins.size(); ++i) {
                    Renderable r;
                    r.pSkin = t.skins[i];
                    r.setPosition(-150.25f + 160 * static_cast<float>(i), 40.5f, 0);
                    r.render();
                }
            });
            return std::vector<std::uint32_t>(picture->pImageData, picture->pImageData + 640 * 480);
        };
        const std::vector<std::uint32_t> first = drawAll(*texture);
        const std::size_t stored = GLTexture::storedBytes();
        EXPECT_GT(stored, none);
        {
            // Loaded parked, its texels are never sent until a hold.
            Texture parked(path, 0, true);
            EXPECT_TRUE(parked.isParked());
            EXPECT_EQ(GLTexture::storedBytes(), stored);
            parked.hold();
            EXPECT_EQ(drawAll(parked), first);
            parked.letGo();
            // The device keeps a reference to the texture drawn last, so its storage is freed only
            // after the stage is emptied.
            graphics->dxDevice->SetTexture(0, nullptr);
            EXPECT_EQ(GLTexture::storedBytes(), stored);
        }

        texture->hold();
        texture->parkImage(); // held: stays made
        // INT32_MAX makes any last use count as old, so the hold is the only thing that can
        // prevent parking here.
        EXPECT_FALSE(texture->parkIfIdleSince(INT32_MAX));
        EXPECT_FALSE(texture->isParked());
        texture->letGo();
        // Ending the last hold parks the image by itself; further down it does so without any
        // parkImage() call before it.
        EXPECT_TRUE(texture->isParked());
        graphics->dxDevice->SetTexture(0, nullptr); // the stage's reference
        EXPECT_EQ(GLTexture::storedBytes(), none);

        texture->hold();
        EXPECT_FALSE(texture->isParked());
        EXPECT_EQ(drawAll(*texture), first);
        texture->letGo();
        EXPECT_TRUE(texture->isParked());
        // Drawn without a hold: made on the spot, kept until a hold ends.
        EXPECT_EQ(drawAll(*texture), first);
        // A draw makes the image again but takes no hold, so nothing parks it until a hold begins
        // and ends.
        EXPECT_FALSE(texture->isParked());
        texture->hold();
        texture->letGo();
        EXPECT_TRUE(texture->isParked());

        // Parked when no draw has used it (a mosaic: any of its tiles) since
        // a frame; the next draw makes it again.
        qel->frameCount = 20;
        EXPECT_EQ(drawAll(*texture), first);
        // The last draw was in frame 20. That is not before 20, so the image stays; it is before
        // 21, so the next call parks it and returns true.
        EXPECT_FALSE(texture->parkIfIdleSince(20));
        EXPECT_FALSE(texture->isParked());
        EXPECT_TRUE(texture->parkIfIdleSince(21));
        EXPECT_TRUE(texture->isParked());
        EXPECT_FALSE(texture->parkIfIdleSince(21)) << "parked already";
        graphics->dxDevice->SetTexture(0, nullptr);
        EXPECT_EQ(GLTexture::storedBytes(), none);
        EXPECT_EQ(drawAll(*texture), first);
        // The frame number has not moved, so this draw also counts as frame 20 and the image is
        // idle again.
        EXPECT_TRUE(texture->parkIfIdleSince(21));

        // Held while the second texture is built from it, so the image is present for sharing.
        texture->hold();
        auto second = std::make_unique<Texture>(path, *texture);
        texture->letGo();
        texture.reset(); // the first name parks and goes; the second keeps what it shares
        ASSERT_EQ(second->skins.size(), path == sheet ? 2u : 1u);
        // The first texture is gone by now, so what is drawn comes from storage the second one
        // keeps alive.
        EXPECT_EQ(drawAll(*second), first);
        graphics->dxDevice->SetTexture(0, nullptr);
        // The total equals that of one loaded texture, so the second name added no copy of its
        // own.
        EXPECT_EQ(GLTexture::storedBytes(), stored);
    }
}

} // namespace
