/*
 * Draws the selector's integer as a row of '|' glyphs and applies the global settings after each
 * click, leaving the rest to ValueSelector.
 */
#include "frontend/widgets/SliderItem.h"

#include "engine/media/text/FontQuad.h"
#include "frontend/global/Global.h"

#include <algorithm>

namespace {

constexpr UColor SHADOW_COLOR{0x40000000u};
constexpr float FIRST_BAR_X = -60.0f;
constexpr float BAR_SPACING = 5.0f;

} // namespace

SliderItem::SliderItem(D3DXVECTOR3 where, const std::string& captionText, const std::string& hintText, int* value,
                       int minimum, int maximum)
    : ValueSelector(where, captionText, hintText, value, minimum, maximum, 1) {}

void SliderItem::renderValue(D3DXVECTOR3) {
    // A value of 12 with maxValue 10 draws ten bars; zero or a negative value draws none.
    const int bars = std::min(*pValue, maxValue);
    const D3DXVECTOR3 unitScale{1, 1, 1};
    Renderable bar;
    bar.color = color;
    for (int i = 0; i < bars; ++i) {
        D3DXVECTOR3 at;
        // The offset passes through the item's transform, but the glyph is drawn at unit scale.
        // Bar 3 stands at local x -45.
        local2world(D3DXVECTOR3{FIRST_BAR_X + BAR_SPACING * static_cast<float>(i), 0, 0}, at);
        bar.set(nullptr, &at, &rotation, &unitScale);
        global->fontMedium->printShadowed(&bar, FONT_ALIGN_CENTER | FONT_ALIGN_VCENTER, "|", 0, -2, 0, SHADOW_COLOR);
    }
}

void SliderItem::onClick() {
    ValueSelector::onClick();
    global->applySettings();
}
