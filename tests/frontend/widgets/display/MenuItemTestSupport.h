#pragma once
// The whole engine on the test display with a global object of the tests'
// own: test fonts (every glyph a solid white block), the two frame textures
// of the menu items made in memory (frame 0 blue, frame 1 red, each with a
// green left cap and 40 pixels high), the sounds "mouseClick" and "pop", and
// the screen stack that the frames run. Pointer and buttons move only
// through SDL events pushed as the window would deliver them.
#include "engine/core/Context.h"
#include "engine/core/FileManager.h"
#include "engine/core/Qel.h"
#include "engine/core/QelBase.h"
#include "engine/core/ResourceManager.h"
#include "engine/media/FontQuad.h"
#include "engine/media/MemoryImageFile.h"
#include "engine/media/QelGraphics.h"
#include "engine/media/QelInput.h"
#include "engine/media/Quad.h"
#include "engine/media/Sound.h"
#include "engine/media/Texture.h"
#include "frontend/global/Global.h"
#include "frontend/global/Loader.h"
#include "frontend/stack/ContextManager.h"
#include "localisation/Language.h"
#include "platform/d3d8/D3D8.h"
#include "platform/win32/WinWindow.h"

#include "support/OggTone.h"
#include "support/ScratchFolder.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace widgettest {

namespace fs = std::filesystem;

constexpr std::uint32_t FRAME0_RGB = 0x2040C0u; // normal frame
constexpr std::uint32_t FRAME1_RGB = 0xE02020u; // highlight frame
constexpr std::uint32_t CAP_RGB = 0x20C020u;    // left cap of both frames
constexpr int FRAME_W = 64;
constexpr int FRAME_H = 40;
constexpr int CAP_W = 25;

class TestGlobal : public Global {
public:
    void bindResources() override {}
};

// A rectangle of texels of one colour; pixels outside the texture are skipped.
struct TexelFill {
    int left, top, width, height;
    std::uint32_t argb;
};

// An empty texture of the size with the given skins (pixel rectangles) and
// texels; the texture keeps no skin of its own.
inline Texture* makeTexture(int w, int h, const std::vector<PixelRect>& frames, const std::vector<TexelFill>& fills) {
    auto* texture = new Texture(w, h);
    for (Skin* s : texture->skins)
        s->destroy();
    texture->skins.clear();
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(texture->dxTexture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    auto* bytes = static_cast<std::uint8_t*>(locked.pBits);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            reinterpret_cast<std::uint32_t*>(bytes + y * locked.Pitch)[x] = 0;
    for (const TexelFill& f : fills)
        for (int y = f.top; y < f.top + f.height && y < h; ++y)
            for (int x = f.left; x < f.left + f.width && x < w; ++x)
                reinterpret_cast<std::uint32_t*>(bytes + y * locked.Pitch)[x] = f.argb;
    texture->dxTexture->UnlockRect(0);
    for (const PixelRect& r : frames) {
        auto* quad = new Quad();
        quad->pTexture = texture;
        quad->setPixelRect(r);
        texture->skins.push_back(quad);
    }
    return texture;
}

// Frames of FRAME_W x FRAME_H stacked from the top, frame i in colours[i]
// with a CAP_W-wide cap of CAP_RGB on its left.
inline Texture* makeFrameTexture(const std::vector<std::uint32_t>& colours) {
    std::vector<PixelRect> frames;
    std::vector<TexelFill> fills;
    for (size_t i = 0; i < colours.size(); ++i) {
        int top = static_cast<int>(i) * FRAME_H;
        frames.push_back(PixelRect{0, top, top + FRAME_H, FRAME_W});
        fills.push_back({0, top, FRAME_W, FRAME_H, 0xFF000000u | colours[i]});
        fills.push_back({0, top, CAP_W, FRAME_H, 0xFF000000u | CAP_RGB});
    }
    return makeTexture(128, 256, frames, fills);
}

// A font of 224 glyphs from '!' on, each a solid white block 4 wide and
// `height` high, one pixel apart.
inline Texture* makeGlyphTexture(int height) {
    std::vector<PixelRect> frames;
    std::vector<TexelFill> fills;
    int x = 0, y = 0;
    for (int i = 0; i < 224; ++i) {
        if (x + 5 > 256) {
            x = 0;
            y += height + 1;
        }
        frames.push_back(PixelRect{x, y, y + height, x + 4});
        fills.push_back({x, y, 4, height, 0xFFFFFFFFu});
        x += 5;
    }
    return makeTexture(256, 256, frames, fills);
}

class WidgetDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        setenv("TOV_NO_DIALOGS", "1", 1);
        scratch = testsupport::scratchFolder("widgets");
        fs::create_directories(scratch / "data" / "2.90");
        fs::create_directories(scratch / "home");
        fs::copy_file(fs::path(TOV_BIN_DIR) / "Tovmira.cfg.static", scratch / "Tovmira.cfg.static");
        {
            std::ofstream cfg(scratch / "data" / "2.90" / "Tovmira.cfg");
            cfg << "[QelGraphics]\nbFullScreen=No\nscreenWidth=640\nscreenHeight=480\nbBilinearFilter=No\n";
        }
        setenv("U3_APP_DATA_PATH", (scratch / "data").c_str(), 1);
        setenv("HOME", (scratch / "home").c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        previous = fs::current_path();
        fs::current_path(scratch);

        window = createMainWindow("widgets test", 640, 480);
        ASSERT_NE(window, nullptr) << getWindowError();
        ShowWindow(window, SW_SHOWMINIMIZED);
        qel = new Qel(nullptr, window);
        qel->pLanguage->setCurrentLanguage(LANGUAGE_ENGLISH);
        qel->pQelGraphics->bTextShadow = false;
        ASSERT_TRUE(qel->timer.setPeriod(0.02));

        global = new TestGlobal();
        global->resourceHolder = new QelBase();
        global->fontTiny = makeFont("fontTiny", 6);
        global->fontSmall = makeFont("fontSmall", 8);
        global->fontMedium = makeFont("fontMedium", 10);
        global->fontLarge = makeFont("fontLarge", 14);
        Loader::registerTexture(makeFrameTexture({FRAME0_RGB, FRAME1_RGB}), "gui-game-editbox");
        Loader::registerTexture(makeFrameTexture({FRAME0_RGB, FRAME1_RGB}), "gui-game-button");
        clickSound = makeSound("mouseClick", 880);
        popSound = makeSound("pop", 440);
        // The screen stack's pointer, all transparent so that it never shows
        // in the pixels the tests read.
        Loader::registerTexture(makeTexture(8, 8, {PixelRect{0, 0, 8, 8}}, {}), "mousePointer");
        global->contextManager = new ContextManager();
    }
    void TearDown() override {
        delete global;
        global = nullptr;
        delete qel;
        qel = nullptr;
        if (window)
            destroyMainWindow(window);
        unsetenv("U3_APP_DATA_PATH");
        fs::current_path(previous);
        fs::remove_all(scratch);
    }

    FontQuad* makeFont(const std::string& name, int height) {
        Texture* glyphs = makeGlyphTexture(height);
        Loader::registerTexture(glyphs, name + "-texture");
        auto* font = new FontQuad();
        font->bUseCache = false;
        font->addSourceTexture(glyphs, 0xFFFF);
        Loader::registerResource(font, name);
        return font;
    }
    Sound* makeSound(const std::string& name, double hz) {
        std::vector<unsigned char> ogg = testsupport::oggTone(22050, 1, 0.05, hz);
        std::string file = name + ".ogg";
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(ogg.data()),
                                                    static_cast<std::streamsize>(ogg.size()));
        // No data archive is mounted: the test's files are read from disk.
        qel->pFileManager->bForceDisk = true;
        auto* sound = new Sound(file, false, 4);
        qel->pFileManager->bForceDisk = false;
        Loader::registerResource(sound, name);
        return sound;
    }

    // Ticking frames of the whole program over the screen stack.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            pumpWindowEvents();
            qel->frame(global->contextManager);
        }
    }
    // Until the screen's own clock has advanced by at least seconds.
    void runFor(Context* screen, double seconds) {
        double end = screen->time + seconds;
        for (int i = 0; i < 1000 && screen->time < end; ++i)
            frames(1);
    }
    // A screen pushed and entered; the input devices are acquired on the
    // way (their first read fails and acquires them).
    template <class T>
    T* pushScreen(T* screen) {
        global->contextManager->pushContext(screen);
        frames(2);
        return screen;
    }

    // The pointer to world point (x, y) of a screen with the default camera,
    // by relative mouse motion (screen y grows downward).
    void pointAt(float x, float y) {
        QelInput* input = qel->pQelInput;
        float targetX = x + 320, targetY = y + 240;
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.xrel = static_cast<int>(std::lround(targetX - input->mousePos.x));
        e.motion.yrel = -static_cast<int>(std::lround(targetY - input->mousePos.y));
        SDL_PushEvent(&e);
        frames(1);
        ASSERT_FLOAT_EQ(input->mousePos.x, targetX);
        ASSERT_FLOAT_EQ(input->mousePos.y, targetY);
    }
    static void mouseButton(bool down, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = button;
        SDL_PushEvent(&e);
    }
    // A press in one frame and the release in the next.
    void click(Uint8 button = SDL_BUTTON_LEFT) {
        mouseButton(true, button);
        frames(1);
        mouseButton(false, button);
        frames(1);
    }
    static void key(SDL_Scancode code, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = code;
        SDL_PushEvent(&e);
    }
    void pressKey(SDL_Scancode code) {
        key(code, true);
        frames(1);
        key(code, false);
        frames(1);
    }

    // The screen stack drawn once and read back.
    std::unique_ptr<MemoryImageFile> snapshot() {
        IDirect3DDevice8* device = qel->pQelGraphics->dxDevice;
        qel->pQelGraphics->clear(UColor(0xFF000000u));
        device->BeginScene();
        global->contextManager->renderFrame();
        device->EndScene();
        bool bOk = false;
        std::unique_ptr<MemoryImageFile> image(qel->pQelGraphics->grabBackBuffer(&bOk));
        EXPECT_TRUE(bOk);
        return image;
    }
    // The colour at world point (x, y) of the default camera.
    static std::uint32_t rgbAt(const MemoryImageFile& image, float x, float y) {
        int px = static_cast<int>(std::floor(x + 320));
        // Pixel row r shows world y from 239 - r up to 240 - r.
        int py = 239 - static_cast<int>(std::floor(y));
        return image.pImageData[py * image.width + px] & 0xFFFFFFu;
    }
    // Pixels of the colour inside the rows [top, bottom) of the image.
    static int countRgb(const MemoryImageFile& image, std::uint32_t rgb, int top, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < image.width; ++x)
                n += (image.pImageData[y * image.width + x] & 0xFFFFFFu) == rgb;
        return n;
    }

    fs::path scratch;
    fs::path previous;
    HWND window = nullptr;
    Sound* clickSound = nullptr;
    Sound* popSound = nullptr;
};

} // namespace widgettest
