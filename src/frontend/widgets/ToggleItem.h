#pragma once
// A check box bound to a bool: a square frame (the edit-box frame at width
// 50, just its two end caps) with the caption on its left and a check mark
// while the bool is set. A mouse button going down while the pointer is
// over the enabled item flips the bool, sounds and sets the click latch;
// holding the button flips nothing more. The bool belongs to the caller and
// must outlive the item. Main thread only.
#include "frontend/widgets/MenuItem.h"

class ToggleItem : public MenuItem {
public:
    ToggleItem(D3DXVECTOR3 position, const std::string& caption, const std::string& hint, bool* value);
    ~ToggleItem() override;

    void tick(double time, double dt) override;
    // The item, then the check mark while the bool is set.
    void render() override;

    bool* pValue;
};
