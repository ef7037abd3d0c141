/*
 * Changes a caller's int by testing the pointer against two points worked out from the skin's
 * width, and draws the number and the arrows. Nothing is cached: tick and the drawing methods go
 * through pValue each time.
 */
#include "frontend/widgets/ValueSelector.h"

#include "engine/core/engine/Context.h"
#include "engine/core/engine/Qel.h"
#include "engine/core/objects/Utilities.h"
#include "engine/media/drawing/Skin.h"
#include "engine/media/input/QelInput.h"
#include "engine/media/text/FontQuad.h"
#include "frontend/global/Global.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr UColor SHADOW_COLOR{0x40000000u};
// The arrow points lie this far inside the frame's ends; a press counts
// when it is closer than ARROW_REACH to one.
constexpr float ARROW_INSET = 24.0f;
// Two units more than the inset, so the reach passes the frame's end slightly; a press there still
// needs the item to be hovered.
constexpr float ARROW_REACH = 26.0f;
// The arrow glyphs stand this far inside the frame's ends.
constexpr float ARROW_GLYPH_INSET = 15.0f;
constexpr char LEFT_ARROW[] = "\x07";
constexpr char RIGHT_ARROW[] = "\x08";

// Compares squares, which saves the root. Exactly 26 units away is not near, and a difference in z
// counts as well.
bool isNear(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz < ARROW_REACH * ARROW_REACH;
}

} // namespace

ValueSelector::ValueSelector(D3DXVECTOR3 where, const std::string& captionText, const std::string& hintText,
                             int* value, int minimum, int maximum, int stepSize)
    : MenuItem(where, captionText, hintText), pValue(value), minValue(minimum), maxValue(maximum), step(stepSize) {}

ValueSelector::~ValueSelector() = default;

void ValueSelector::tick(double t, double dt) {
    MenuItem::tick(t, dt);
    QelInput* input = qel->pQelInput;
    if (bDisabled || !bHover || !input || !input->anyMouseClick())
        return;
    auto* context = static_cast<Context*>(qel->pCurrentContext);
    // Without a current context the origin stands in for the pointer; the clamp and the click
    // still happen.
    const D3DXVECTOR3 pointer = context ? context->pointerWorld : D3DXVECTOR3{0, 0, 0};
    // Local x runs from the item's centre: a width of 300 puts the points at -126 and 126.
    const float halfWidth = pSkin->width / 2;
    D3DXVECTOR3 left, right;
    local2world(D3DXVECTOR3{ARROW_INSET - halfWidth, 0, 0}, left);
    local2world(D3DXVECTOR3{halfWidth - ARROW_INSET, 0, 0}, right);
    // Wide arithmetic: a stored value near the ends of int plus a step must
    // not overflow on its way into the range.
    std::int64_t value = *pValue;
    if (isNear(pointer, left))
        value -= step;
    // Not an else: in a frame narrower than 100 the two reaches overlap, and a press near both
    // points cancels out.
    if (isNear(pointer, right))
        value += step;
    // With a range of 0 to 10 and a step of 3, a press at 9 gives 12 and is cut to 10; the next
    // one down gives 7.
    value = std::max<std::int64_t>(value, minValue);
    value = std::min<std::int64_t>(value, maxValue);
    *pValue = static_cast<int>(value);
    onClick();
}

void ValueSelector::render() {
    MenuItem::render();
    if (bHidden || bDisabled || highlight <= 0)
        return;
    // highlight acts as the opacity: 0.5 gives an alpha of 127.
    const UColor arrowColor = highlightColor.withAlpha(static_cast<std::uint32_t>(255 * highlight));
    const float inset = pSkin->width / 2 - ARROW_GLYPH_INSET;
    Renderable arrow;
    arrow.color = arrowColor;
    // A stored value above the maximum shows this arrow alone, one below the minimum only the
    // other.
    if (*pValue > minValue) {
        D3DXVECTOR3 at{position.x - inset, position.y, position.z};
        arrow.set(nullptr, &at, nullptr, nullptr);
        global->fontMedium->renderString(&arrow, FONT_ALIGN_LEFT | FONT_ALIGN_VCENTER, LEFT_ARROW);
    }
    if (*pValue < maxValue) {
        D3DXVECTOR3 at{position.x + inset, position.y, position.z};
        arrow.set(nullptr, &at, nullptr, nullptr);
        global->fontMedium->renderString(&arrow, FONT_ALIGN_RIGHT | FONT_ALIGN_VCENTER, RIGHT_ARROW);
    }
}

void ValueSelector::renderValue(D3DXVECTOR3 at) { drawValueText(at, format("%d", *pValue)); }

void ValueSelector::drawValueText(D3DXVECTOR3 at, const std::string& text) {
    Renderable label;
    label.set(nullptr, &at, &rotation, &scale);
    label.color = color;
    global->fontMedium->printShadowed(&label, FONT_ALIGN_CENTER | FONT_ALIGN_VCENTER, text, 0, -2, 0, SHADOW_COLOR);
}
