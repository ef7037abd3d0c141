/*
 * Takes a new key press over the item as the binding and draws the bound key's name. It works with
 * the slot number and not with a character, so keys that type nothing can be bound too.
 */
#include "frontend/widgets/KeyBindingItem.h"

#include "engine/core/engine/Qel.h"
#include "engine/media/input/QelInput.h"
#include "engine/media/text/FontQuad.h"
#include "frontend/global/Global.h"

namespace {

constexpr UColor SHADOW_COLOR{0x40000000u};
// Slot 0 is no key; slot 1, Escape, is the menu key and never bound here.
constexpr int FIRST_BINDABLE_SLOT = 2;

} // namespace

KeyBindingItem::KeyBindingItem(D3DXVECTOR3 where, const std::string& captionText, const std::string& hintText,
                               int* value)
    : MenuItem(where, captionText, hintText), pValue(value) {}

KeyBindingItem::~KeyBindingItem() = default;

void KeyBindingItem::tick(double t, double dt) {
    MenuItem::tick(t, dt);
    QelInput* input = qel->pQelInput;
    if (!bHover || !input)
        return;
    const int slot = input->getNewKey();
    if (slot < FIRST_BINDABLE_SLOT)
        return;
    GlobalData& data = global->gameData;
    // Old uses are cleared before the new one is stored, because pValue may point into these very
    // arrays: clearing afterwards would wipe the binding just made. If slot 30 is bound elsewhere,
    // that entry becomes 0, no key.
    for (auto& action : data.keyBindings)
        for (std::int32_t& binding : action)
            if (binding == slot)
                binding = 0;
    if (data.extraBinding == slot)
        data.extraBinding = 0;
    *pValue = slot;
}

void KeyBindingItem::renderValue(D3DXVECTOR3 at) {
    Renderable label;
    label.set(nullptr, &at, &rotation, &scale);
    label.color = color;
    global->fontMedium->printShadowed(&label, FONT_ALIGN_CENTER | FONT_ALIGN_VCENTER, qel->pQelInput->keyName(*pValue),
                                      0, -2, 0, SHADOW_COLOR);
}
