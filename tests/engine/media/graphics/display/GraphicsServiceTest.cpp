// The graphics service on the test display: start-up from its configuration,
// the back-buffer copy, screenshots and their alpha pass, new video settings
// through the freeze request, device-loss recovery and the crash path.
#include "engine/core/config/MemoryIniFile.h"
#include "engine/core/engine/Context.h"
#include "engine/core/engine/Qel.h"
#include "engine/core/storage/ErrorManager.h"
#include "engine/media/graphics/QelGraphics.h"
#include "engine/media/images/MemoryImageFile.h"
#include "frontend/global/FrontEndPaths.h"
#include "platform/d3d8/D3D8.h"
#include "platform/win32/WinWindow.h"

#include "support/TestWindow.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Position, packed colour and one pair of texture coordinates, 24 bytes without padding.
// renderFrame sets no vertex format, so the field order has to match the format already set on the
// device.
struct Vertex {
    float x, y, z;
    DWORD color;
    float u, v;
};

// A screen that draws one untextured 16 x 16 square at pixel (64, 32) of the
// 640 x 480 logical screen, with the engine's camera.
class SquareScreen : public Context {
public:
    explicit SquareScreen(DWORD colour) : colour(colour) {}
    void renderFrame() override {
        IDirect3DDevice8* d = qel->pQelGraphics->dxDevice;
        D3DXMATRIX view;
        // Eye and target shift together by half a unit, so the view stays straight along z while
        // the picture moves half a pixel left and up. The square's left edge lands at 63.5 and its
        // right edge at 79.5, which covers the pixel centres 64 to 79 with no edge lying on a
        // centre.
        D3DXVECTOR3 eye{0.5f, -0.5f, -320.0f}, at{0.5f, -0.5f, 0.0f}, up{0.0f, 1.0f, 0.0f};
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        d->SetTransform(D3DTS_VIEW, &view);
        qel->pQelGraphics->resetWorldTransform();
        // Logical pixels count from the top left with y down, world units from the centre with y
        // up, so (64, 32) becomes l = -256, t = 208.
        float l = 64 - 320, t = 240 - 32;
        // In strip order, top pair then bottom pair, the four corners make two triangles that
        // share a diagonal.
        Vertex v[4] = {{l, t, 0, colour, 0, 0},
                       {l + 16, t, 0, colour, 1, 0},
                       {l, t - 16, 0, colour, 0, 1},
                       {l + 16, t - 16, 0, colour, 1, 1}};
        // Unbinds a texture that earlier drawing may have left in stage 0, so that the vertex
        // colour alone decides the result.
        d->SetTexture(0, nullptr);
        d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(Vertex));
        ++renders;
    }
    DWORD colour;
    int renders = 0;
};

std::vector<unsigned char> readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// SetUp opens only the window and the engine; the graphics service waits for start(), so that a
// test can write its configuration in between. The graphics member and engine->pQelGraphics point
// at the same object, and a test that deletes it has to clear both.
class GraphicsService : public ::testing::Test {
protected:
    void SetUp() override {
        dir = testsupport::makeScratchDataFolder("graphics");
        window = testsupport::openTestWindow("graphics test");
        // A fatal failure here skips the test body but not TearDown, which then gets a null engine
        // and window.
        ASSERT_NE(window, nullptr) << getWindowError();
        engine = testsupport::openTestEngine(window);
    }
    void start() {
        // The constructor does the start-up from the configuration, so keys set after this call
        // come too late for it.
        graphics = new QelGraphics();
        engine->pQelGraphics = graphics;
    }
    void TearDown() override { testsupport::closeTestEngine(engine, window); }
    MemoryIniFile& cfg() { return *engine->pConfig; }
    void configureWindowed(int w = 640, int h = 480) {
        // Has to be set for a window: the test that leaves this key alone starts full screen.
        cfg().setBool("QelGraphics", "bFullScreen", false);
        cfg().setInt("QelGraphics", "screenWidth", w);
        cfg().setInt("QelGraphics", "screenHeight", h);
    }
    UINT backBufferWidth() {
        IDirect3DSurface8* back = nullptr;
        graphics->dxDevice->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
        D3DSURFACE_DESC desc;
        back->GetDesc(&desc);
        // GetBackBuffer adds a reference. One left open would make a later device reset fail, and
        // tests call this just before restorePresentation().
        back->Release();
        return desc.Width;
    }
    // Rows are packed without padding, top row first, one 32-bit colour per pixel. Nothing checks
    // the range: for 640 x 480 the last valid index is 479 * 640 + 639 = 307199.
    std::uint32_t pixel(MemoryImageFile* image, int x, int y) { return image->pImageData[y * image->width + x]; }

    fs::path dir;
    HWND window = nullptr;
    std::unique_ptr<Qel> engine;
    QelGraphics* graphics = nullptr;
};

TEST_F(GraphicsService, StartsFromItsConfigurationAndGrabsTheClearedBackBuffer) {
    configureWindowed();
    start();
    EXPECT_EQ(graphics->logicalWidth, 640);
    EXPECT_EQ(graphics->logicalHeight, 480);
    // Height over width: 480 / 640.
    EXPECT_FLOAT_EQ(graphics->aspect, 0.75f);
    EXPECT_FALSE(graphics->bFullScreen);
    EXPECT_EQ(graphics->screenWidth, 640);
    EXPECT_EQ(graphics->backBufferBits, 32);
    EXPECT_EQ(graphics->caps.DeviceType, D3DDEVTYPE_HAL);
    EXPECT_FLOAT_EQ(graphics->texelAlignment.x, 0.5f);
    EXPECT_FLOAT_EQ(graphics->texelAlignment.y, -0.5f);
    // Missing keys were written with their defaults.
    EXPECT_EQ(cfg().getString("QelGraphics", "bSimulate256x256TextureHW"), "Yes");
    EXPECT_EQ(cfg().getString("QelGraphics", "texelAlignment.y"), "-0.50000000");
    EXPECT_EQ(GetForegroundWindow(), window);
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
    // WS_CAPTION is made of two style bits, so the masked value is compared with the whole
    // constant; a plain truth test would accept a border alone.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)) & WS_CAPTION, WS_CAPTION);

    // Red, green and blue differ, so a swapped channel order would show in the pixels read back.
    graphics->clear(UColor(0xFF336699u));
    bool bOk = false;
    MemoryImageFile* image = graphics->grabBackBuffer(&bOk);
    EXPECT_TRUE(bOk);
    ASSERT_EQ(image->width, 640);
    ASSERT_EQ(image->height, 480);
    EXPECT_EQ(pixel(image, 0, 0), 0xFF336699u);
    EXPECT_EQ(pixel(image, 639, 479), 0xFF336699u);
    // The grabbed image belongs to the caller.
    delete image;
    graphics->flip();
}

TEST_F(GraphicsService, NegativeSizeAsksForTheDesktopAndFullScreenIsKeptInTheConfiguration) {
    cfg().setInt("QelGraphics", "screenWidth", -1);
    cfg().setInt("QelGraphics", "screenHeight", -1);
    start();
    EXPECT_TRUE(graphics->bFullScreen);
    EXPECT_EQ(graphics->screenWidth, graphics->desktopWidth);
    EXPECT_EQ(graphics->screenHeight, graphics->desktopHeight);
    EXPECT_EQ(backBufferWidth(), static_cast<UINT>(graphics->desktopWidth));
    // Masking with both styles proves two things at once: the popup style is set and no caption
    // bit is.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)) & (WS_POPUP | WS_CAPTION), WS_POPUP);
    // Kept in a local because the service that holds it is deleted before the last check.
    int desktopWidth = graphics->desktopWidth;
    delete graphics;
    // Both pointers are cleared so that TearDown does not meet the deleted object.
    graphics = nullptr;
    engine->pQelGraphics = nullptr;
    // Released in windowed mode, but the next start is full screen again.
    EXPECT_EQ(cfg().getString("QelGraphics", "bFullScreen"), "Yes");
    // The -1 asked for has been replaced by the real width.
    EXPECT_EQ(cfg().getInt("QelGraphics", "screenWidth"), desktopWidth);
}

TEST_F(GraphicsService, ScreenshotFormatComesFromTheFileName) {
    configureWindowed();
    start();
    // A folder whose own name ends in a known extension, for the two cases that show only the part
    // after the last slash is searched.
    fs::create_directories(dir / "shots.tga");
    struct Case {
        const char* name;
        const char* file;
        const char* expect; // "TGA", "BMP", "JPG" or null for no file
    } cases[] = {
        {"targa", "a.tga", "TGA"},
        {"bitmap", "a.bmp", "BMP"},
        {"jpeg", "a.jpg", "JPG"},
        {"capitals are not a known name", "a.TGA", nullptr},
        {"no extension", "a.png", nullptr},
        {"targa is tested first", "a.bmp.tga", "TGA"},
        {"the folder plays no part", "shots.tga/a.bmp", "BMP"},
        {"a folder alone names no format", "shots.tga/a", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path p = dir / c.file;
        // A ".tga" shot leaves its alpha pass in the back buffer: draw anew.
        graphics->clear(UColor(0xFF102030u));
        graphics->saveScreenshot(p.string(), nullptr);
        if (!c.expect) {
            EXPECT_FALSE(fs::exists(p));
            continue;
        }
        std::vector<unsigned char> bytes = readFile(p);
        // Stops before the header bytes are indexed; 18 is the length of a TGA header.
        ASSERT_GT(bytes.size(), 18u);
        if (std::strcmp(c.expect, "TGA") == 0) {
            EXPECT_EQ(bytes[2], 2);
            EXPECT_EQ(bytes[16], 32);
            EXPECT_EQ(bytes.size(), 18u + 640u * 480u * 4u);
        } else if (std::strcmp(c.expect, "BMP") == 0) {
            EXPECT_EQ(bytes[0], 'B');
            EXPECT_EQ(bytes[1], 'M');
            // A row of 640 pixels takes 1920 bytes, already a multiple of four, so no padding
            // enters the sum: 921600 + 54 = 921654.
            EXPECT_EQ(bytes.size(), 640u * 3u * 480u + 54u);
            // Pixels are stored blue first, so the clear colour 0x102030 reads back as 30, 20, 10.
            EXPECT_EQ(bytes[54], 0x30);
            EXPECT_EQ(bytes[55], 0x20);
            EXPECT_EQ(bytes[56], 0x10);
        } else {
            EXPECT_EQ(bytes[0], 0xFF);
            EXPECT_EQ(bytes[1], 0xD8);
        }
    }
}

TEST_F(GraphicsService, FailedBackBufferCopyWritesNoScreenshot) {
    configureWindowed();
    start();
    // An image surface of no size cannot be made, so the copy fails.
    int width = graphics->screenWidth;
    // The copy takes its surface size from this field, so changing it is enough to provoke the
    // failure while the device stays intact.
    graphics->screenWidth = 0;
    // Starts as true so that the false checked below must have come from the call.
    bool bOk = true;
    MemoryImageFile* image = graphics->grabBackBuffer(&bOk);
    EXPECT_FALSE(bOk);
    delete image;
    graphics->saveScreenshot((dir / "fail.bmp").string(), nullptr);
    EXPECT_FALSE(fs::exists(dir / "fail.bmp"));
    // Puts the real width back before TearDown works with the service.
    graphics->screenWidth = width;
}

TEST_F(GraphicsService, TargaAlphaPassRebuildsCoverageWhateverTheVertexColour) {
    configureWindowed();
    start();
    ASSERT_FALSE(graphics->bTFACTORSupport);
    // Half-transparent blue: coverage measured in red must not depend on it.
    SquareScreen screen(0x800000FFu);
    graphics->clear(UColor(0xFF000000u));
    graphics->dxDevice->BeginScene();
    screen.renderFrame();
    graphics->dxDevice->EndScene();
    fs::path p = dir / "alpha.tga";
    graphics->saveScreenshot(p.string(), &screen);
    // One call came from the test above, the other from saveScreenshot(), which draws the root
    // again to measure coverage.
    EXPECT_EQ(screen.renders, 2);
    EXPECT_FALSE(graphics->bCaptureAlpha);
    std::vector<unsigned char> bytes = readFile(p);
    ASSERT_EQ(bytes.size(), 18u + 640u * 480u * 4u);
    // Turns a top-down pixel position into a file offset. For (70, 40) that is row 439 of the
    // file: 18 + (439 * 640 + 70) * 4 = 1124138.
    auto at = [&](int x, int y) { return &bytes[18 + ((479 - y) * 640 + x) * 4]; }; // bottom row first
    // Lies within the square, which spans 64 to 79 across and 32 to 47 down.
    const unsigned char* inside = at(70, 40);
    EXPECT_NEAR(inside[3], 128, 1) << "alpha is the coverage";
    // Blended over black at alpha 128, blue 255 is grabbed as about 128; dividing by the coverage
    // 128 / 255 brings it back to about 255. The tolerance of 1 takes up the rounding.
    EXPECT_NEAR(inside[0], 255, 1) << "blue is scaled back up";
    EXPECT_EQ(inside[1], 0);
    EXPECT_EQ(inside[2], 0);
    const unsigned char* outside = at(10, 10);
    EXPECT_EQ(outside[3], 0);
    // The normal render state is back: the stage takes the vertex colour again.
    DWORD arg = 0;
    graphics->dxDevice->GetTextureStageState(0, D3DTSS_COLORARG2, &arg);
    EXPECT_EQ(arg, D3DTA_DIFFUSE);

    // Without a root nothing covers the black clear: every alpha is 0 and the
    // colours stay as grabbed.
    graphics->clear(UColor(0xFF405060u));
    fs::path q = dir / "noroot.tga";
    graphics->saveScreenshot(q.string(), nullptr);
    bytes = readFile(q);
    ASSERT_EQ(bytes.size(), 18u + 640u * 480u * 4u);
    // The first stored pixel is the bottom left one, blue first, so 0x405060 reads as 60, 50, 40.
    EXPECT_EQ(bytes[18 + 0], 0x60);
    EXPECT_EQ(bytes[18 + 1], 0x50);
    EXPECT_EQ(bytes[18 + 2], 0x40);
    EXPECT_EQ(bytes[18 + 3], 0);
}

TEST_F(GraphicsService, NewVideoSettingsApplyThroughTheFreezeRequest) {
    configureWindowed();
    start();
    // Only the filter changes: applied at once, no restart.
    graphics->changePresentationParameters(640, 480, false, false, false);
    EXPECT_FALSE(engine->bFreezeRequest);
    DWORD filter = 0;
    graphics->dxDevice->GetTextureStageState(0, D3DTSS_MAGFILTER, &filter);
    EXPECT_EQ(filter, D3DTEXF_POINT);
    graphics->dxDevice->GetTextureStageState(0, D3DTSS_MIPFILTER, &filter);
    EXPECT_EQ(filter, D3DTEXF_POINT);

    // A new size goes into the fields at once, but the device keeps its old back buffer until
    // restorePresentation() runs. The test calls that itself, in place of the frame loop.
    graphics->changePresentationParameters(800, 600, false, false, true);
    EXPECT_TRUE(engine->bFreezeRequest);
    EXPECT_EQ(graphics->screenWidth, 800);
    EXPECT_EQ(backBufferWidth(), 640u) << "nothing is reset before the frame loop freezes";
    ASSERT_TRUE(graphics->restorePresentation(true));
    EXPECT_EQ(backBufferWidth(), 800u);
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 800);
    graphics->dxDevice->GetTextureStageState(0, D3DTSS_MAGFILTER, &filter);
    EXPECT_EQ(filter, D3DTEXF_LINEAR);

    // Cleared by hand so that the next expectation can only be met by a fresh request. Size,
    // window mode and filter then repeat the current values, leaving the fourth argument as the
    // sole difference.
    engine->bFreezeRequest = false;
    graphics->changePresentationParameters(800, 600, false, true, true);
    EXPECT_TRUE(engine->bFreezeRequest) << "vertical sync alone counts as a change";
}

TEST_F(GraphicsService, ResetFailsWhileTheDeviceIsLostAndSucceedsAfterwards) {
    configureWindowed();
    start();
    // The order of the following calls matters, because asking changes the answer: the reset fails
    // while the device is lost, the first TestCooperativeLevel() still reports the loss, and the
    // second reports that a reset is now possible.
    d3d8SimulateDeviceLoss(graphics->dxDevice, 1);
    EXPECT_FALSE(graphics->restorePresentation(true));
    EXPECT_EQ(graphics->dxDevice->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(graphics->dxDevice->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_TRUE(graphics->restorePresentation(true));
    EXPECT_EQ(graphics->dxDevice->TestCooperativeLevel(), D3D_OK);
}

TEST_F(GraphicsService, CrashHookSavesTheScreenshotAndReleasesTheDevice) {
    configureWindowed();
    start();
    ASSERT_NE(ErrorManager::graphicsHook, nullptr);
    graphics->clear(UColor(0xFF808080u));
    // Called directly, without a crash. The service object itself outlives the hook, so its
    // cleared device pointers can be inspected and TearDown still finds it.
    ErrorManager::graphicsHook();
    EXPECT_TRUE(fs::exists(getCrashScreenshotPath()));
    EXPECT_EQ(graphics->dxDevice, nullptr);
    EXPECT_EQ(graphics->dxD3D, nullptr);
}

} // namespace
