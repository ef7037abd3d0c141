/*
 * Draws the bound int as the localised string whose id is a base plus the value.
 */
#include "frontend/widgets/EnumSelector.h"

#include "engine/core/engine/Qel.h"
#include "engine/core/objects/Utilities.h"
#include "localisation/Language.h"

EnumSelector::EnumSelector(D3DXVECTOR3 where, const std::string& captionText, const std::string& hintText,
                           int* value, int minimum, int maximum, int baseId)
    : ValueSelector(where, captionText, hintText, value, minimum, maximum, 1), baseStringId(baseId) {}

void EnumSelector::renderValue(D3DXVECTOR3 at) {
    const int value = *pValue;
    // With a range of 1 to 3 and base id 100, value 3 shows string 103, while 4 is left to the
    // base class.
    if (value < minValue || value > maxValue) {
        ValueSelector::renderValue(at);
        return;
    }
    drawValueText(at, qel->pLanguage->getString(static_cast<StringId>(baseStringId + value)));
}
