// The generated panel art under the fixed caption colour: each titled panel
// the screens build, drawn by the real program with the real fonts and
// textures, must leave its caption readable. Every pixel around and between
// the caption's glyphs (inside their box, with a margin) is compared with
// the caption colour by the WCAG contrast ratio (at least 4.5:1 for text),
// with the texture filter on and off. Where the glyphs lie is found by
// printing the caption alone on black in the same place.
#include "engine/media/drawing/Renderable.h"
#include "engine/media/text/FontQuad.h"
#include "frontend/widgets/CaptionPanel.h"
#include "localisation/Language.h"

#include "support/FrontEndFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace {

constexpr std::uint32_t CAPTION_RGB = 0x406080u;
constexpr double MINIMUM_CONTRAST = 4.5;

// WCAG relative luminance of an sRGB colour.
double luminance(std::uint32_t rgb) {
    auto channel = [](std::uint32_t byte) {
        double c = byte / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(rgb >> 16 & 0xFF) + 0.7152 * channel(rgb >> 8 & 0xFF) + 0.0722 * channel(rgb & 0xFF);
}

double contrast(std::uint32_t a, std::uint32_t b) {
    double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The titled panels of the screens: caption, width, height.
struct PanelCase {
    StringId caption;
    float width;
    float height;
};
const PanelCase PANELS[] = {
    {StringId::ENTERYOURNAME, 640, 256},
    {StringId::PLAYERS, 630, 384},
    {StringId::ADVANCEDOPTIONS, 320, 300},
    {StringId::PAUSED, 256, 256},
};

// The caption printed alone where a panel of that height prints it.
class CaptionAlone : public Renderable {
public:
    CaptionAlone(std::string text, float panelHeight) : text(std::move(text)), y(panelHeight / 2 - 30) {}
    void render() override {
        global->fontMedium->print(0, y, 0, UColor(0xffffffffu), FONT_ALIGN_CENTER | FONT_ALIGN_VCENTER, text);
    }
    std::string text;
    float y;
};

class CaptionContrast : public testsupport::FrontEndFixture {
protected:
    std::unique_ptr<MemoryImageFile> drawn(Renderable* r) {
        base->addChild(r);
        std::unique_ptr<MemoryImageFile> image = snapshot();
        base->removeChild(r);
        delete r;
        return image;
    }
};

TEST_F(CaptionContrast, EveryPanelCaptionReadsAgainstThePanelBehindIt) {
    constexpr int MARGIN = 2;
    ASSERT_NO_FATAL_FAILURE(startWithBase());
    for (bool bBilinear : {false, true}) {
        qel->pQelGraphics->bBilinearFilter = bBilinear;
        qel->pQelGraphics->setGlobalRenderState();
        for (const PanelCase& p : PANELS) {
            std::string caption = qel->pLanguage->getString(p.caption);
            SCOPED_TRACE(caption + (bBilinear ? ", bilinear" : ", point filter"));
            std::unique_ptr<MemoryImageFile> panel = drawn(new CaptionPanel({0, 0, 0}, caption, p.width, p.height));
            std::unique_ptr<MemoryImageFile> glyphs = drawn(new CaptionAlone(caption, p.height));
            // The glyphs' pixels within the caption's line (the pointer
            // rests at the centre of the screen, far below).
            int line = testsupport::pixelRow(p.height / 2 - 30);
            auto isGlyph = [&](int x, int y) { return (testsupport::pixel(*glyphs, x, y) & 0xFFFFFFu) != 0; };
            testsupport::PixelBox box;
            for (int y = line - 24; y < line + 24; ++y)
                for (int x = 0; x < glyphs->width; ++x)
                    if (isGlyph(x, y)) {
                        box.left = std::min(box.left, x);
                        box.top = std::min(box.top, y);
                        box.right = std::max(box.right, x + 1);
                        box.bottom = std::max(box.bottom, y + 1);
                    }
            ASSERT_FALSE(box.empty()) << "the caption drew nothing";
            int behind = 0;
            double worst = 100;
            std::uint32_t worstColour = 0;
            for (int y = box.top - MARGIN; y < box.bottom + MARGIN; ++y)
                for (int x = box.left - MARGIN; x < box.right + MARGIN; ++x) {
                    if (isGlyph(x, y))
                        continue;
                    ++behind;
                    std::uint32_t colour = testsupport::pixel(*panel, x, y) & 0xFFFFFFu;
                    double c = contrast(CAPTION_RGB, colour);
                    if (c < worst) {
                        worst = c;
                        worstColour = colour;
                    }
                }
            EXPECT_GT(behind, box.width());
            EXPECT_GE(worst, MINIMUM_CONTRAST) << "behind the caption: 0x" << std::hex << worstColour;
        }
    }
}

} // namespace
