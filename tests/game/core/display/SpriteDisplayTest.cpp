// Sprites on the test display (640 x 480, 32-bit back buffer): frames of a
// real texture drawn by their anchor on the game field, relative to the
// game camera, over the four tiles of a scrolled sky, read back pixel for
// pixel.
#include "engine/core/engine/Context.h"
#include "engine/core/engine/Qel.h"
#include "engine/core/storage/FileManager.h"
#include "engine/media/drawing/Camera.h"
#include "engine/media/drawing/Texture.h"
#include "engine/media/graphics/QelGraphics.h"
#include "engine/media/images/MemoryImageFile.h"
#include "game/core/GlobalGame.h"
#include "game/core/SpriteObject.h"
#include "game/core/Surface.h"
#include "game/core/SurfaceChain.h"
#include "game/effects/Sky.h"
#include "platform/d3d8/D3D8.h"
#include "platform/win32/WinWindow.h"

#include "support/TestWindow.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t SKY_LEFT = 0x203040u;  // the sky tile's left half
constexpr std::uint32_t SKY_RIGHT = 0x405060u; // and its right half
constexpr std::uint32_t RED = 0xFF0000u;
constexpr std::uint32_t GREEN = 0x00FF00u;

class SpriteDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        dir = testsupport::makeScratchDataFolder("sprites");
        window = testsupport::openTestWindow("sprite test");
        ASSERT_NE(window, nullptr) << getWindowError();
        engine = testsupport::openTestEngine(window);
        testsupport::configureWindowed640(*engine->pConfig);
        engine->pFileManager = new FileManager(false, false);
        graphics = new QelGraphics();
        engine->pQelGraphics = graphics;
        game = std::make_unique<GlobalGame>();
        global = game.get();
        screen = std::make_unique<Context>();
    }
    void TearDown() override {
        screen.reset();
        global = nullptr;
        game.reset();
        testsupport::closeTestEngine(engine, window);
    }

    std::string writeImage(const std::string& name, int w, int h, const std::function<std::uint32_t(int, int)>& texel,
                           const std::string& sideFile = "") {
        MemoryImageFile image(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.pImageData[y * w + x] = 0xFF000000u | texel(x, y);
        std::string path = (dir / name).string();
        image.saveTGA(path);
        if (!sideFile.empty())
            std::ofstream(path + ".ini") << sideFile;
        return path;
    }
    // Renders the screen with its game objects and reads the picture back.
    void frame() {
        graphics->clear(UColor(0xFF000000u));
        IDirect3DDevice8* d = graphics->dxDevice;
        d->BeginScene();
        screen->render();
        d->EndScene();
        picture.reset(graphics->grabBackBuffer(nullptr));
    }
    std::uint32_t pixel(int x, int y) const { return picture->pImageData[y * picture->width + x] & 0xFFFFFFu; }
    // Every pixel of the block has the colour.
    int wrongPixels(int left, int top, int w, int h, std::uint32_t colour) const {
        int wrong = 0;
        for (int y = top; y < top + h; ++y)
            for (int x = left; x < left + w; ++x)
                if (pixel(x, y) != colour && wrong++ < 3)
                    ADD_FAILURE() << "pixel " << x << ", " << y << ": " << std::hex << pixel(x, y);
        return wrong;
    }

    fs::path dir;
    HWND window = nullptr;
    std::unique_ptr<Qel> engine;
    QelGraphics* graphics = nullptr;
    std::unique_ptr<GlobalGame> game;
    std::unique_ptr<Context> screen;
    std::unique_ptr<MemoryImageFile> picture;
};

TEST_F(SpriteDisplay, SpritesLandByTheirAnchorRelativeToTheCameraOverTheSky) {
    Texture skyTexture(writeImage("sky.tga", 640, 480, [](int x, int) { return x < 320 ? SKY_LEFT : SKY_RIGHT; }),
                       0);
    Surface skyTile(&skyTexture, 0);
    skyTile.setAnchor(0);
    game->bmp_sky = &skyTile;
    // Two frames side by side: a red 20 x 10 and a green 8 x 8.
    const char* skins = "[Skin 0]\nleft=0\ntop=0\nwidth=20\nheight=10\n[Skin 1]\nleft=20\ntop=0\nwidth=8\nheight=8\n";
    Texture sheet(writeImage("sheet.tga", 32, 16, [](int x, int) { return x < 20 ? RED : GREEN; }, skins), 0);
    SurfaceChain chain(&sheet);
    ASSERT_EQ(chain.count, 2);

    auto* sky = new Sky(false);
    sky->targetSpeedX = -100; // one pixel to the right in the first update
    screen->append(sky);
    // Centre-anchored red frame at game (110, 205): its corner lands at
    // (100, 200) on the screen with the camera at the origin.
    auto* red = new SpriteObject(110, 205, chain.getSurf(0));
    screen->append(red);
    // A green frame fixed to the screen, anchored at its bottom-right.
    Surface* green = chain.getSurf(1);
    green->setAnchor(3);
    auto* fixed = new SpriteObject(508, 308, green);
    fixed->bScreenFixed = true;
    screen->append(fixed);

    frame();
    // The sky moved one pixel right: its seam is at 321 and its tile edge at 1.
    EXPECT_EQ(pixel(0, 0), SKY_RIGHT);
    EXPECT_EQ(pixel(1, 0), SKY_LEFT);
    EXPECT_EQ(pixel(320, 479), SKY_LEFT);
    EXPECT_EQ(pixel(321, 479), SKY_RIGHT);
    EXPECT_EQ(wrongPixels(100, 200, 20, 10, RED), 0);
    EXPECT_EQ(pixel(99, 200), SKY_LEFT);
    EXPECT_EQ(pixel(120, 209), SKY_LEFT);
    EXPECT_EQ(wrongPixels(500, 300, 8, 8, GREEN), 0);

    // A shake moves the camera: the red sprite follows it, the fixed one
    // stays.
    sky->shakeY = 5;
    frame(); // shake -4: the camera at y -4, the sprite 4 lower
    EXPECT_EQ(game->cameraY, -4);
    EXPECT_EQ(wrongPixels(100, 204, 20, 10, RED), 0);
    EXPECT_EQ(wrongPixels(500, 300, 8, 8, GREEN), 0);
}

TEST_F(SpriteDisplay, TheSkysFourCopiesShowEveryTexelOnceAtAnyOffset) {
    // A 640 x 480 sky is a mosaic of tile textures, drawn tile by tile at
    // all four copies' places: the picture must be the image wrapped round
    // the offset, each pixel showing its own texel.
    auto texel = [](int x, int y) {
        return static_cast<std::uint32_t>((x & 0xFF) << 16 | (y & 0xFF) << 8 | (x >> 8) | (y >> 8) << 2);
    };
    Texture skyTexture(writeImage("sky.tga", 640, 480, texel), 0);
    Surface skyTile(&skyTexture, 0);
    skyTile.setAnchor(0);
    game->bmp_sky = &skyTile;
    auto* sky = new Sky(false);
    screen->append(sky);
    const int offsets[][2] = {{0, 0}, {200, 150}, {639, 1}, {1, 479}, {333, 240}};
    for (const auto& offset : offsets) {
        SCOPED_TRACE(testing::Message() << offset[0] << ", " << offset[1]);
        sky->x = offset[0];
        sky->y = offset[1];
        frame();
        int wrong = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                wrong += pixel(x, y) != texel((x - offset[0] + 640) % 640, (y - offset[1] + 480) % 480);
        EXPECT_EQ(wrong, 0);
    }
}

} // namespace
