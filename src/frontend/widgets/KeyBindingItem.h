#pragma once
// A menu item that shows the name of the input bound to one action and
// takes a new one: while the pointer is over it, the lowest input slot that
// went down this frame (a key, a joystick direction or button) becomes the
// binding, after it has been taken from every other binding of both players
// and from the extra binding of the game record, so that no input drives two
// actions. Escape (slot 1) keeps the old binding, for the screen stack to
// close the page with. No click is needed. The int belongs to the caller and
// must outlive the item; a stored value outside the input slots shows no
// name. Main thread only.
#include "frontend/widgets/MenuItem.h"

class KeyBindingItem : public MenuItem {
public:
    KeyBindingItem(D3DXVECTOR3 position, const std::string& caption, const std::string& hint, int* value);
    ~KeyBindingItem() override;

    void tick(double time, double dt) override;
    // The bound slot's name in the current language, centred, shadowed.
    void renderValue(D3DXVECTOR3 position) override;

    int* pValue;
};
