/*
 * Applies a style by looking it up in a table and rebuilding the target's three parts from the
 * row's texture. The insets go from the target into the new parts, so setStyle changes them before
 * it builds.
 */
#include "frontend/widgets/GUIthemeStandard.h"

#include "engine/core/storage/ErrorManager.h"
#include "frontend/widgets/SkinFrame.h"
#include "frontend/widgets/ThemedWidget.h"

namespace {

// One row per style: its texture resource (none for style 0), whether it
// first gives the target the tab insets, and whether it makes the frame weight 2.
struct StandardStyle {
    const char* texture;
    bool bTabInsets;
    bool bThickFrame;
};

// The style number is the index, so the order of the rows is fixed: style 3 is the thick frame, 10
// and 11 are the tabs.
constexpr StandardStyle STANDARD_STYLES[] = {
    {nullptr, false, false},
    {"gui-invisible", false, false},
    {"gui-standard-generic", false, false},
    {"gui-standard-thickframe", false, true},
    {"gui-standard-thinframe", false, false},
    {"gui-standard-groove", false, false},
    {"gui-standard-panel-bevelinner", false, false},
    {"gui-standard-editbox", false, false},
    {"gui-standard-button", false, false},
    {"gui-standard-button-nogroove", false, false},
    {"gui-standard-tab", true, false},
    {"gui-standard-tab-selected", true, false},
};

constexpr int STYLE_COUNT = static_cast<int>(sizeof STANDARD_STYLES / sizeof STANDARD_STYLES[0]);

} // namespace

GUIthemeStandard::GUIthemeStandard(FontQuad* font) : GUItheme(20, 3, 1, 5, font) {}

GUIthemeStandard::~GUIthemeStandard() = default;

void GUIthemeStandard::setStyle(ThemedWidget* target, int style) {
    if (style < 0 || style >= STYLE_COUNT)
        QEL_ERROR("Unhandled style", "GUIthemeStandard::setStyle");
    const StandardStyle& row = STANDARD_STYLES[style];
    if (!row.texture)
        return;
    Texture* texture = SkinFrame::findFramedTexture(row.texture, 3, "GUIthemeStandard::setStyle");
    // Written to the target itself, where they stay: a later style without this flag builds its
    // parts with whatever insets the target then has.
    if (row.bTabInsets) {
        target->insetLeft = 10;
        target->insetTop = 5;
        target->insetBottom = 5;
        target->insetRight = 10;
    }
    buildSkinFrames(target, texture);
    if (row.bThickFrame)
        frameWeight = 2;
}
