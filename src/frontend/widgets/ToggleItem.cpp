/*
 * Flips a caller's bool in tick and draws a mark over the base item in render. Both go through
 * pValue, so a change made elsewhere shows in the next frame.
 */
#include "frontend/widgets/ToggleItem.h"

#include "engine/core/engine/Qel.h"
#include "engine/media/input/QelInput.h"
#include "engine/media/text/FontQuad.h"
#include "frontend/global/Global.h"

namespace {

// The fonts draw character 1 as a check mark.
constexpr char CHECK_MARK[] = "\x01";

} // namespace

ToggleItem::ToggleItem(D3DXVECTOR3 where, const std::string& captionText, const std::string& hintText, bool* value)
    : MenuItem(where, captionText, hintText), pValue(value) {
    setWidth(50);
}

ToggleItem::~ToggleItem() = default;

void ToggleItem::tick(double t, double dt) {
    MenuItem::tick(t, dt);
    QelInput* input = qel->pQelInput;
    if (bHover && !bDisabled && input && input->anyMouseClick()) {
        *pValue = !*pValue;
        // Comes after the flip, so an override of onClick already reads the new value.
        onClick();
    }
}

void ToggleItem::render() {
    MenuItem::render();
    if (bHidden || !*pValue)
        return;
    // Drawn after the base item, so the mark lies on top.
    Renderable mark;
    mark.set(nullptr, &position, &rotation, &scale);
    mark.color = color;
    global->fontMedium->renderString(&mark, FONT_ALIGN_CENTER | FONT_ALIGN_VCENTER, CHECK_MARK);
}
