#pragma once
// A drawing device on the test display and bitmap fonts made by the tests
// themselves: every glyph a solid-edged rectangle of its own colour, so that
// where it lands can be read back from the back buffer.
#include "engine/core/config/MemoryIniFile.h"
#include "engine/core/config/ResourceManager.h"
#include "engine/core/engine/Qel.h"
#include "engine/core/storage/Logger.h"
#include "engine/media/drawing/Quad.h"
#include "engine/media/drawing/Texture.h"
#include "engine/media/graphics/QelGraphics.h"
#include "engine/media/images/MemoryImageFile.h"
#include "engine/media/text/FontQuad.h"
#include "platform/d3d8/D3D8.h"
#include "platform/d3d8/D3DXMath.h"
#include "platform/win32/WinWindow.h"

#include "support/TestWindow.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fonttest {

namespace fs = std::filesystem;

// The texel colour of glyph i: opaque, never black.
inline std::uint32_t glyphColour(int i) {
    return 0xFF404040u | (static_cast<std::uint32_t>((i * 53) & 0xBF) << 16) |
           (static_cast<std::uint32_t>((i * 97) & 0xBF) << 8) | static_cast<std::uint32_t>((i * 29) & 0xBF);
}

struct GlyphShape {
    int width;
    int height;
};

// The texels of a texture locked for painting, each 0xAARRGGBB.
struct LockedTexels {
    std::uint8_t* bytes;
    int pitch;
    std::uint32_t& at(int x, int y) const { return reinterpret_cast<std::uint32_t*>(bytes + y * pitch)[x]; }
};

// A 256 x 256 texture without skins of its own, its texels cleared to 0 and
// then handed, locked, to paint, which draws the glyphs and adds their skins
// (addGlyphSkin).
inline Texture* makePaintedTexture(const std::function<void(Texture*, const LockedTexels&)>& paint) {
    auto* texture = new Texture(256, 256);
    for (Skin* s : texture->skins)
        s->destroy();
    texture->skins.clear();
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(texture->dxTexture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    const LockedTexels texels{static_cast<std::uint8_t*>(locked.pBits), locked.Pitch};
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            texels.at(x, y) = 0;
    paint(texture, texels);
    texture->dxTexture->UnlockRect(0);
    return texture;
}

// A skin of texture over the pixel rectangle of width x height at (x, y),
// sized from the texture, added as the texture's next skin.
inline void addGlyphSkin(Texture* texture, int x, int y, int width, int height) {
    auto* quad = new Quad();
    quad->pTexture = texture;
    quad->setSizeFromTexture();
    quad->setPixelRect(PixelRect{x, y, y + height, x + width});
    texture->skins.push_back(quad);
}

// A 256 x 256 texture with count skins laid out in cells of 10 x 16 (or of
// the shape's size when larger), skin i shaped by shape(i). Each glyph has
// an opaque border and a sparse transparent pattern inside.
inline Texture* makeFontTexture(int count, const std::function<GlyphShape(int)>& shape) {
    return makePaintedTexture([&](Texture* texture, const LockedTexels& texels) {
        int cx = 0, cy = 0, rowHeight = 0;
        for (int i = 0; i < count; ++i) {
            GlyphShape g = shape(i);
            int cellW = std::max(10, g.width + 1), cellH = std::max(16, g.height + 1);
            if (cx + cellW > 256) {
                cx = 0;
                cy += rowHeight;
                rowHeight = 0;
            }
            rowHeight = std::max(rowHeight, cellH);
            EXPECT_LE(cy + g.height, 256) << "test font does not fit";
            for (int y = 0; y < g.height; ++y)
                for (int x = 0; x < g.width; ++x) {
                    bool bEdge = x == 0 || y == 0 || x == g.width - 1 || y == g.height - 1;
                    bool bHole = !bEdge && (x + y) % 3 == 0;
                    texels.at(cx + x, cy + y) = bHole ? 0u : glyphColour(i);
                }
            addGlyphSkin(texture, cx, cy, g.width, g.height);
            cx += cellW;
        }
    });
}

inline bool isAccent(int i) {
    switch (i) {
    case 96: case 136: case 152: case 168: case 176: case 178: case 180: case 184:
        return true;
    default:
        return false;
    }
}

// The main test font: 256 skins for symbols 0 to 255; widths 3 to 6, height
// 8, accents 3 x 5, and 'Q' 15 high.
inline GlyphShape mainShape(int i) {
    if (isAccent(i))
        return {3, 5};
    if (i == 'Q')
        return {5, 15};
    return {3 + i % 4, 8};
}

struct InkBox {
    int left = 100000, top = 100000, right = -1, bottom = -1; // right and bottom exclusive
    bool empty() const { return right < 0; }
};

inline InkBox inkBox(const MemoryImageFile* image) {
    InkBox b;
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x)
            if (image->pImageData[y * image->width + x] & 0xFFFFFFu) {
                b.left = std::min(b.left, x);
                b.top = std::min(b.top, y);
                b.right = std::max(b.right, x + 1);
                b.bottom = std::max(b.bottom, y + 1);
            }
    return b;
}

class DisplayFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Death tests start a fresh copy of the program: a forked child
        // would share, and close, the parent's display connection.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // Nobody is there to close the fatal path's message box.
        setenv("TOV_NO_DIALOGS", "1", 1);
        dir = testsupport::makeScratchDataFolder("text");
        previous = fs::current_path();
        fs::current_path(dir);
        window = testsupport::openTestWindow("text test");
        ASSERT_NE(window, nullptr) << getWindowError();
        engine = testsupport::openTestEngine(window);
        engine->pLogger = new Logger();
        engine->pResourceManager = new ResourceManager();
        testsupport::configureWindowed640(*engine->pConfig);
        graphics = new QelGraphics();
        engine->pQelGraphics = graphics;
        graphics->bEnableFontCache = true;
        graphics->bTextShadow = false;
    }
    void TearDown() override {
        releaseResources();
        testsupport::closeTestEngine(engine, window);
        fs::current_path(previous);
        fs::remove_all(dir);
    }
    // Fonts before the textures they cut their glyphs from.
    virtual void releaseResources() {
        fonts.clear();
        textures.clear();
    }

    FontQuad* newFont() {
        fonts.push_back(std::make_unique<FontQuad>());
        return fonts.back().get();
    }
    Texture* newTexture(int count, const std::function<GlyphShape(int)>& shape) {
        textures.emplace_back(makeFontTexture(count, shape));
        return textures.back().get();
    }
    // The main test font, loaded from symbol 0.
    FontQuad* mainFont() {
        FontQuad* font = newFont();
        font->addSourceTexture(newTexture(256, mainShape), 0);
        return font;
    }

    // One frame: clear to black, draw in the engine's camera, read back.
    std::unique_ptr<MemoryImageFile> frame(const std::function<void()>& draw) { return frameOn(0, draw); }
    // The same on a frame cleared to the colour clear (0xRRGGBB).
    std::unique_ptr<MemoryImageFile> frameOn(std::uint32_t clear, const std::function<void()>& draw) {
        IDirect3DDevice8* d = graphics->dxDevice;
        D3DXMATRIX view;
        D3DXVECTOR3 eye{0.5f, -0.5f, -320.0f}, at{0.5f, -0.5f, 0.0f}, up{0.0f, 1.0f, 0.0f};
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        d->SetTransform(D3DTS_VIEW, &view);
        graphics->resetWorldTransform();
        graphics->clear(UColor(0xFF000000u | clear));
        d->BeginScene();
        draw();
        d->EndScene();
        bool bOk = false;
        std::unique_ptr<MemoryImageFile> image(graphics->grabBackBuffer(&bOk));
        EXPECT_TRUE(bOk);
        graphics->flip();
        return image;
    }
    static bool samePixels(const MemoryImageFile& a, const MemoryImageFile& b) {
        if (a.width != b.width || a.height != b.height)
            return false;
        for (int i = 0; i < a.width * a.height; ++i)
            if ((a.pImageData[i] & 0xFFFFFFu) != (b.pImageData[i] & 0xFFFFFFu))
                return false;
        return true;
    }
    static std::uint32_t rgbAt(const MemoryImageFile& image, int x, int y) {
        return image.pImageData[y * image.width + x] & 0xFFFFFFu;
    }
    std::string logText() {
        std::ifstream in(engine->pLogger->logPath, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static int countChildren(const QelBase& holder) {
        int n = 0;
        for (BasicLink* l = holder.first; l; l = l->next)
            ++n;
        return n;
    }

    fs::path dir;
    fs::path previous;
    HWND window = nullptr;
    std::unique_ptr<Qel> engine;
    QelGraphics* graphics = nullptr;
    std::vector<std::unique_ptr<FontQuad>> fonts;
    std::vector<std::unique_ptr<Texture>> textures;
};

} // namespace fonttest
