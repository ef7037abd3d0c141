// The generated panel art under the fixed caption colour: each titled panel
// the screens build, drawn by the real program with the real fonts and
// textures, must leave its caption readable. Every pixel the caption's
// glyphs touch is compared, as it was before the caption was drawn, with the
// caption colour by the WCAG contrast ratio (at least 4.5:1 for text), with
// the texture filter on and off.
#include "engine/media/FontQuad.h"
#include "frontend/widgets/CaptionPanel.h"
#include "localisation/Language.h"

#include "support/FrontEndFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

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

class CaptionContrast : public testsupport::FrontEndFixture {};

TEST_F(CaptionContrast, EveryPanelCaptionReadsAgainstThePanelBehindIt) {
    ASSERT_NO_FATAL_FAILURE(startWithBase());
    for (bool bBilinear : {false, true}) {
        qel->pQelGraphics->bBilinearFilter = bBilinear;
        qel->pQelGraphics->setGlobalRenderState();
        for (const PanelCase& p : PANELS) {
            std::string caption = qel->pLanguage->getString(p.caption);
            SCOPED_TRACE(caption + (bBilinear ? ", bilinear" : ", point filter"));
            auto* panel = new CaptionPanel({0, 0, 0}, caption, p.width, p.height);
            base->addChild(panel);
            std::unique_ptr<MemoryImageFile> titled = snapshot();
            panel->caption = "";
            std::unique_ptr<MemoryImageFile> bare = snapshot();
            base->removeChild(panel);
            delete panel;

            int ink = 0;
            double worst = 100;
            std::uint32_t worstBehind = 0;
            for (int i = 0; i < titled->width * titled->height; ++i) {
                std::uint32_t was = bare->pImageData[i] & 0xFFFFFFu;
                if ((titled->pImageData[i] & 0xFFFFFFu) == was)
                    continue;
                ++ink;
                double c = contrast(CAPTION_RGB, was);
                if (c < worst) {
                    worst = c;
                    worstBehind = was;
                }
            }
            EXPECT_GT(ink, 100) << "the caption drew nothing";
            EXPECT_GE(worst, MINIMUM_CONTRAST) << "behind the caption: 0x" << std::hex << worstBehind;
        }
    }
}

} // namespace
