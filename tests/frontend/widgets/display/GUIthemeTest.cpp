// The two GUI themes: their fixed values, which texture each style picks,
// the order of the three parts built from its frames, the tab insets and the
// thick-frame weight, and the fatal paths for unknown styles and textures
// with too few frames.
#include "MenuItemTestSupport.h"

#include "frontend/widgets/GUIthemeMinimal.h"
#include "frontend/widgets/GUIthemeStandard.h"
#include "frontend/widgets/SkinFrame.h"
#include "frontend/widgets/ThemedWidget.h"

#include <map>

using namespace widgettest;

namespace {

// The order matters: the standard theme's test reads entry style - 1 for styles 1 to 11, so style
// 3 expects "gui-standard-thickframe" and style 11 "gui-standard-tab-selected". The last entry
// lies outside that range and serves the minimal theme alone.
const char* const THEME_TEXTURES[] = {
    "gui-invisible",         "gui-standard-generic",          "gui-standard-thickframe",
    "gui-standard-thinframe", "gui-standard-groove",          "gui-standard-panel-bevelinner",
    "gui-standard-editbox",  "gui-standard-button",           "gui-standard-button-nogroove",
    "gui-standard-tab",      "gui-standard-tab-selected",     "gui-minimal-generic",
};

class Themes : public WidgetDisplay {
protected:
    void SetUp() override {
        // The base set-up has to come first: it starts the engine and creates the global object
        // whose fonts the tests hand to the themes.
        WidgetDisplay::SetUp();
        for (const char* name : THEME_TEXTURES) {
            // Every texture gets the same three colours, so the tests tell textures apart by their
            // skin objects, not by pixels.
            Texture* texture = makeFrameTexture({0x101010u, 0x202020u, 0x303030u});
            Loader::registerTexture(texture, name);
            textures[name] = texture;
        }
        // Four different values, so that two swapped sides would show up in expectParts.
        target.insetLeft = 4;
        target.insetTop = 3;
        target.insetBottom = 2;
        target.insetRight = 1;
    }
    // The parts were built over frames 1, 2 and 0 of the named texture with
    // the insets given.
    void expectParts(const std::string& name, int l, int t, int b, int r, const std::string& what) {
        // at() throws for a name that SetUp did not register, so a misspelt name fails the test
        // instead of yielding a null texture.
        Texture* texture = textures.at(name);
        const int frameOfPart[3] = {1, 2, 0};
        for (int i = 0; i < 3; ++i) {
            SkinFrame* part = target.parts[static_cast<size_t>(i)];
            // A failed assertion returns from this helper before the null part is dereferenced;
            // the calling test carries on with its next step.
            ASSERT_NE(part, nullptr) << what;
            EXPECT_EQ(part->pSource, texture->skins[static_cast<size_t>(frameOfPart[i])]) << what << " part " << i;
            EXPECT_EQ(part->insetLeft, l) << what;
            EXPECT_EQ(part->insetTop, t) << what;
            EXPECT_EQ(part->insetBottom, b) << what;
            EXPECT_EQ(part->insetRight, r) << what;
        }
    }
    std::map<std::string, Texture*> textures;
    ThemedWidget target;
};

TEST_F(Themes, EachThemeHasItsOwnMetricsInsetsAndFont) {
    GUIthemeStandard standard(global->fontSmall);
    GUIthemeMinimal minimal(global->fontTiny);
    const struct {
        GUItheme* theme;
        int m1, m2, weight, inset;
        FontQuad* font;
    } cases[] = {{&standard, 20, 3, 1, 5, global->fontSmall}, {&minimal, 10, 1, 0, 3, global->fontTiny}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.theme->metric1, c.m1);
        EXPECT_EQ(c.theme->metric2, c.m2);
        EXPECT_EQ(c.theme->frameWeight, c.weight);
        EXPECT_EQ(c.theme->insetLeft, c.inset);
        EXPECT_EQ(c.theme->insetTop, c.inset);
        EXPECT_EQ(c.theme->insetBottom, c.inset);
        EXPECT_EQ(c.theme->insetRight, c.inset);
        EXPECT_EQ(c.theme->pFont, c.font);
    }
}

TEST_F(Themes, StandardStylesPickTheirTexturesAndBuildThePartsInOrder) {
    GUIthemeStandard theme(global->fontSmall);
    // This has to run before the loop, while the parts of the fresh target are still null.
    theme.setStyle(&target, 0);
    for (SkinFrame* part : target.parts)
        EXPECT_EQ(part, nullptr) << "style 0 changes nothing";
    for (int style = 1; style <= 11; ++style) {
        // Styles 10 and 11 are expected to give the parts insets of 10, 5, 5, 10 in place of the
        // widget's own 4, 3, 2, 1.
        bool bTab = style >= 10;
        theme.setStyle(&target, style);
        if (bTab)
            expectParts(THEME_TEXTURES[style - 1], 10, 5, 5, 10, "style " + std::to_string(style));
        else
            expectParts(THEME_TEXTURES[style - 1], 4, 3, 2, 1, "style " + std::to_string(style));
        // One theme object goes through all the styles in rising order, so this reads the weight
        // as it stands after the styles so far, not what a fresh theme would have.
        EXPECT_EQ(theme.frameWeight, style >= 3 ? 2 : 1) << "style " << style;
    }
}

TEST_F(Themes, MinimalStylesShareOneGenericTexture) {
    GUIthemeMinimal theme(global->fontTiny);
    theme.setStyle(&target, 0);
    EXPECT_EQ(target.parts[0], nullptr);
    theme.setStyle(&target, 1);
    expectParts("gui-invisible", 4, 3, 2, 1, "style 1");
    for (int style = 2; style <= 11; ++style) {
        theme.setStyle(&target, style);
        expectParts("gui-minimal-generic", 4, 3, 2, 1, "style " + std::to_string(style));
    }
    // Style 3, which leaves the standard theme at weight 2, is among the styles just set.
    EXPECT_EQ(theme.frameWeight, 0);
}

TEST_F(Themes, UnknownStylesAreFatal) {
    GUIthemeStandard standard(global->fontSmall);
    GUIthemeMinimal minimal(global->fontTiny);
    // The nearest values on either side of the accepted range 0 to 11.
    for (int style : {-1, 12}) {
        // The call runs in a child process, so its exit ends neither this test nor the loop.
        EXPECT_EXIT(standard.setStyle(&target, style), testing::ExitedWithCode(255), "Unhandled style");
        EXPECT_EXIT(minimal.setStyle(&target, style), testing::ExitedWithCode(255), "Unhandled style");
    }
}

TEST_F(Themes, AThemeTextureNeedsThreeFrames) {
    Texture* two = makeFrameTexture({0x101010u, 0x202020u});
    // Registered under a name because the expected message quotes it.
    Loader::registerTexture(two, "two-frames");
    EXPECT_EXIT(GUItheme::buildSkinFrames(&target, two), testing::ExitedWithCode(255),
                "Texture 'two-frames' has 2 frames; 3 are needed\\.");
}

} // namespace
