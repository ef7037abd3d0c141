#pragma once
// A menu item that steps a bound int between a minimum and a maximum: a
// press of any mouse button closer than 26 units to the left arrow point
// (24 units inside the frame's left end) subtracts the step, one near the
// right arrow point adds it, and every press on the item clamps the value
// into the range, sounds and sets the click latch (also one between the
// arrows that changes nothing). The arrows show while the item is lit, each
// only where it can still move the value. The value is shown as a number.
//
// The int belongs to the caller and must outlive the item; the item writes
// it in the tick of the click, so the page needs no code to read it back. A
// stored value outside the range is shown as it is and changes only when
// the player clicks the item. Main thread only.
#include "frontend/widgets/MenuItem.h"

class ValueSelector : public MenuItem {
public:
    ValueSelector(D3DXVECTOR3 position, const std::string& caption, const std::string& hint, int* value,
                  int minValue, int maxValue, int step);
    ~ValueSelector() override;

    void tick(double time, double dt) override;
    // The item, then the arrows while lit.
    void render() override;
    // The value as "%d", centred on the position, shadowed.
    void renderValue(D3DXVECTOR3 position) override;

    int* pValue;
    int minValue;
    int maxValue;
    int step;

protected:
    // The text centred on the position in the medium font, with the item's
    // rotation, scale and caption colour, shadowed as the values are.
    void drawValueText(D3DXVECTOR3 position, const std::string& text);
};
