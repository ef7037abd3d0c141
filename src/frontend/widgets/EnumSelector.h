#pragma once
// A value selector that shows a localised text for each value: the text of
// the string id baseStringId + value in the current language. The page gives
// a range that the run of ids covers; a stored value outside that range
// shows its number instead, so it can never name another id's text.
#include "frontend/widgets/ValueSelector.h"

class EnumSelector : public ValueSelector {
public:
    // A value selector with step 1.
    EnumSelector(D3DXVECTOR3 position, const std::string& caption, const std::string& hint, int* value,
                 int minValue, int maxValue, int baseStringId);

    void renderValue(D3DXVECTOR3 position) override;

    int baseStringId;
};
