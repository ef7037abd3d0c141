#pragma once
// The whole engine on the test display (the shared front-end fixture) with a
// global object of the tests' own: test fonts (every glyph a solid white
// block), the two frame textures of the menu items made in memory (frame 0
// blue, frame 1 red, each with a green left cap and 40 pixels high), the
// sounds "mouseClick" and "pop", and the screen stack that the frames run.
#include "engine/core/config/ResourceManager.h"
#include "engine/core/engine/Qel.h"
#include "engine/core/objects/QelBase.h"
#include "engine/core/storage/FileManager.h"
#include "engine/media/audio/Sound.h"
#include "engine/media/drawing/Quad.h"
#include "engine/media/drawing/Texture.h"
#include "engine/media/graphics/QelGraphics.h"
#include "engine/media/text/FontQuad.h"
#include "frontend/global/Loader.h"
#include "frontend/stack/ContextManager.h"
#include "localisation/Language.h"
#include "platform/d3d8/D3D8.h"

#include "support/FrontEndFixture.h"
#include "support/OggTone.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace widgettest {

constexpr std::uint32_t FRAME0_RGB = 0x2040C0u; // normal frame
constexpr std::uint32_t FRAME1_RGB = 0xE02020u; // highlight frame
constexpr std::uint32_t CAP_RGB = 0x20C020u;    // left cap of both frames
constexpr int FRAME_W = 64;
constexpr int FRAME_H = 40;
constexpr int CAP_W = 25;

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

// No loader runs: the test's own fonts, frames and sounds are all the
// resources there are, and the screen stack starts empty.
class WidgetDisplay : public testsupport::FrontEndFixture {
protected:
    void SetUp() override {
        FrontEndFixture::SetUp();
        writeWindowedConfig();
        ASSERT_NO_FATAL_FAILURE(startEngine());
        qel->pLanguage->setCurrentLanguage(LANGUAGE_ENGLISH);
        qel->pQelGraphics->bTextShadow = false;
        ASSERT_TRUE(qel->timer.setPeriod(0.02));

        global = new testsupport::TestGlobal();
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

    Sound* clickSound = nullptr;
    Sound* popSound = nullptr;
};

} // namespace widgettest
