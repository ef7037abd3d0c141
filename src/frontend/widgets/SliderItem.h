#pragma once
// A value selector shown as a row of bars, one per unit of the value, 5
// units apart from 60 units left of the item's centre; at most maxValue
// bars, however large the stored value. Every click applies the game
// record's settings to the engine at once, so a volume change is heard
// while the player adjusts it.
#include "frontend/widgets/ValueSelector.h"

class SliderItem : public ValueSelector {
public:
    // A value selector with step 1.
    SliderItem(D3DXVECTOR3 position, const std::string& caption, const std::string& hint, int* value, int minValue,
               int maxValue);

    // The bars; the position is not used.
    void renderValue(D3DXVECTOR3 position) override;
    // The latch and the sound, then Global::applySettings.
    void onClick() override;
};
