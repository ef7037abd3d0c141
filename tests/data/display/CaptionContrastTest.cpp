// The generated widget art under the fixed caption colours, drawn by the
// real program with the real fonts and textures, with the texture filter on
// and off. Each titled panel the screens build must leave its caption
// readable: every pixel around and between the caption's glyphs (inside
// their box, with a margin) is compared with the caption colour by the WCAG
// contrast ratio (at least 4.5:1 for text); where the glyphs lie is found by
// printing the caption alone on black in the same place. The disabled items
// and labels of the real screens, in every language, must read at 3:1 or
// better on the art behind them the same way; their glyphs are the pixels
// that change when only the caption's colour does.
#include "engine/media/drawing/Renderable.h"
#include "engine/media/text/FontQuad.h"
#include "frontend/screens/ContextEnterName.h"
#include "frontend/screens/ContextOptionsControls.h"
#include "frontend/screens/ContextPlayers.h"
#include "frontend/widgets/CaptionPanel.h"
#include "frontend/widgets/MenuItem.h"
#include "frontend/widgets/TextLabel.h"
#include "localisation/Language.h"

#include "support/FrontEndFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr std::uint32_t CAPTION_RGB = 0x406080u;
constexpr double MINIMUM_CONTRAST = 4.5;
// Disabled items and labels share the panels' caption colour; being
// switched off, they need to be legible rather than prominent.
constexpr double MINIMUM_DISABLED_CONTRAST = 3.0;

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

// The worst contrast of the colour against the pixels of the scene around
// and between the glyphs (within their box and a margin of 2); the glyphs'
// pixels are the ones isGlyph names. Fails when there are none.
struct Behind {
    testsupport::PixelBox box;
    double worst = 100;
    std::uint32_t worstColour = 0;
    int pixels = 0;
};
Behind contrastBehind(const MemoryImageFile& scene, std::uint32_t rgb, const std::function<bool(int, int)>& isGlyph) {
    constexpr int MARGIN = 2;
    testsupport::PixelBox box;
    for (int y = 0; y < scene.height; ++y)
        for (int x = 0; x < scene.width; ++x)
            if (isGlyph(x, y)) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    EXPECT_FALSE(box.empty()) << "the caption drew nothing";
    Behind b;
    b.box = box;
    for (int y = std::max(0, box.top - MARGIN); y < std::min(scene.height, box.bottom + MARGIN); ++y)
        for (int x = std::max(0, box.left - MARGIN); x < std::min(scene.width, box.right + MARGIN); ++x) {
            if (isGlyph(x, y))
                continue;
            ++b.pixels;
            std::uint32_t colour = testsupport::pixel(scene, x, y) & 0xFFFFFFu;
            double c = contrast(rgb, colour);
            if (c < b.worst) {
                b.worst = c;
                b.worstColour = colour;
            }
        }
    return b;
}

TEST_F(CaptionContrast, EveryPanelCaptionReadsAgainstThePanelBehindIt) {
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
            Behind b = contrastBehind(*panel, CAPTION_RGB, [&](int x, int y) {
                return y >= line - 24 && y < line + 24 && (testsupport::pixel(*glyphs, x, y) & 0xFFFFFFu) != 0;
            });
            EXPECT_GT(b.pixels, b.box.width());
            EXPECT_GE(b.worst, MINIMUM_CONTRAST) << "behind the caption: 0x" << std::hex << b.worstColour;
        }
    }
}

// The screens with disabled items as a player meets them: the players
// screen with its one profile (Delete), the name entry with nothing typed
// (OK), the controls page (the menu key's caption and its key name).
struct DisabledScreen {
    const char* name;
    std::function<Context*()> make;
};
const DisabledScreen DISABLED_SCREENS[] = {
    {"players", [] { return new ContextPlayers(); }},
    {"name entry", [] { return new ContextEnterName(true); }},
    {"controls", [] { return new ContextOptionsControls(); }},
};

// A disabled caption or label of a screen, and how to recolour it.
struct DisabledText {
    std::string text;
    std::function<void(UColor)> recolour;
};

std::vector<DisabledText> disabledTexts(Context* screen) {
    std::vector<DisabledText> found;
    for (BasicLink* link = screen->first; link; link = link->next) {
        auto* child = static_cast<QelBase*>(link);
        if (auto* item = dynamic_cast<MenuItem*>(child); item && item->bDisabled)
            found.push_back({item->caption, [item](UColor c) { item->color = c; }});
        else if (auto* label = dynamic_cast<TextLabel*>(child);
                 label && (static_cast<std::uint32_t>(label->color) & 0xFFFFFFu) == CAPTION_RGB)
            found.push_back({label->text, [label](UColor c) { label->color = c; }});
    }
    return found;
}

TEST_F(CaptionContrast, EveryDisabledItemAndLabelReadsAgainstTheArtBehindIt) {
    ASSERT_NO_FATAL_FAILURE(startWithBase());
    if (global->profiles.countProfiles() == 0)
        global->profiles.addProfile("Zoe");
    ASSERT_EQ(global->profiles.countProfiles(), 1);
    // The pointer in a corner, away from every item.
    ASSERT_TRUE(moveMouseTo(300, -230));
    const bool bKeptFilter = qel->pQelGraphics->bBilinearFilter;
    for (int l = 0; l < LANGUAGE_MAX; ++l) {
        qel->pLanguage->setCurrentLanguage(static_cast<LanguageIndex>(l));
        for (const DisabledScreen& s : DISABLED_SCREENS) {
            Context* screen = s.make();
            global->contextManager->pushContext(screen);
            frames(30); // past the screen's opening transition
            std::vector<DisabledText> texts = disabledTexts(screen);
            EXPECT_FALSE(texts.empty()) << s.name << ": nothing disabled";
            for (bool bBilinear : {false, true}) {
                qel->pQelGraphics->bBilinearFilter = bBilinear;
                qel->pQelGraphics->setGlobalRenderState();
                for (const DisabledText& t : texts) {
                    SCOPED_TRACE(std::string(s.name) + ", language " + std::to_string(l) + ", \"" + t.text + "\"" +
                                 (bBilinear ? ", bilinear" : ", point filter"));
                    std::unique_ptr<MemoryImageFile> scene = snapshot();
                    t.recolour(UColor(0xffff00ffu));
                    std::unique_ptr<MemoryImageFile> marked = snapshot();
                    t.recolour(UColor(0xff000000u | CAPTION_RGB));
                    Behind b = contrastBehind(*scene, CAPTION_RGB, [&](int x, int y) {
                        return testsupport::pixel(*scene, x, y) != testsupport::pixel(*marked, x, y);
                    });
                    EXPECT_GT(b.pixels, b.box.width());
                    EXPECT_GE(b.worst, MINIMUM_DISABLED_CONTRAST) << "behind the text: 0x" << std::hex << b.worstColour;
                }
            }
            qel->pQelGraphics->bBilinearFilter = bKeptFilter;
            qel->pQelGraphics->setGlobalRenderState();
            screen->bFinished = true;
            frames(30);
        }
    }
    qel->pLanguage->setCurrentLanguage(LANGUAGE_ENGLISH);
}

} // namespace
