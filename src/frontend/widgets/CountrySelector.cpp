/*
 * Picks a country by its position in code order and copies the pick into the game record. The
 * order is a permutation of table rows computed at compile time, and rowAt turns a position into
 * its row for searching, storing and drawing alike. In tick the base class goes first, then a
 * typed character may move the position and set the latch, and last the latch decides whether the
 * code and the globe point are written, so a jump is stored in the same tick.
 */
#include "frontend/widgets/CountrySelector.h"

#include "common/CountryTable.h"
#include "engine/core/engine/Qel.h"
#include "engine/core/objects/Utilities.h"
#include "engine/media/input/QelInput.h"
#include "frontend/global/Global.h"
#include "localisation/Language.h"

#include <cctype>
#include <cmath>

namespace {

constexpr float DEGREES_TO_RADIANS = 3.14159265358979323846f / 180.0f;

constexpr bool codeLess(const CountryRow& a, const CountryRow& b) {
    for (int i = 0; i < 2; ++i)
        if (a.code[i] != b.code[i])
            return static_cast<unsigned char>(a.code[i]) < static_cast<unsigned char>(b.code[i]);
    return false;
}

// Row 0 stays first; the others by code, ascending by byte value.
constexpr std::array<int, COUNTRY_COUNT> sortedOrder() {
    std::array<int, COUNTRY_COUNT> order{};
    for (int i = 0; i < COUNTRY_COUNT; ++i)
        order[i] = i;
    // Selection sort from index 1, which leaves row 0 alone. The last index needs no pass, since
    // only the largest code is left for it.
    for (int j = 1; j < COUNTRY_COUNT - 1; ++j) {
        int smallest = j;
        for (int k = j + 1; k < COUNTRY_COUNT; ++k)
            if (codeLess(COUNTRY_TABLE[order[k]], COUNTRY_TABLE[order[smallest]]))
                smallest = k;
        int held = order[j];
        order[j] = order[smallest];
        order[smallest] = held;
    }
    return order;
}

constexpr std::array<int, COUNTRY_COUNT> SORTED_ORDER = sortedOrder();

// std::tolower is undefined for negative values other than EOF, hence the cast of a char that may
// be signed.
int toLower(int c) { return std::tolower(static_cast<unsigned char>(c)); }

} // namespace

CountrySelector::CountrySelector(D3DXVECTOR3 where, const std::string& captionText, const std::string& hintText,
                                 int* value)
    : ValueSelector(where, captionText, hintText, value, 0, COUNTRY_COUNT - 1, 1) {
    setWidth(384);
}

int CountrySelector::rowAt(int position) {
    if (position < 0 || position >= COUNTRY_COUNT)
        position = 0;
    return SORTED_ORDER[static_cast<std::size_t>(position)];
}

void CountrySelector::tick(double t, double dt) {
    ValueSelector::tick(t, dt);
    QelInput* input = qel->pQelInput;
    int character = 0;
    if (input) {
        const int slot = input->getNewKey();
        if (slot != 0)
            character = input->keyToAscii(slot);
    }
    if (bHover && character != 0) {
        const int wanted = toLower(character);
        const int current = (*pValue >= 0 && *pValue < COUNTRY_COUNT) ? *pValue : 0;
        // Starting one past the current position makes repeated presses walk through one initial:
        // from position 0, A gives 1 (AD), then 2 (AE). The last step, n = COUNTRY_COUNT, is the
        // current position itself, so a sole match stays put.
        for (int n = 1; n <= COUNTRY_COUNT; ++n) {
            const int candidate = (current + n) % COUNTRY_COUNT;
            if (toLower(COUNTRY_TABLE[rowAt(candidate)].code[0]) == wanted) {
                *pValue = candidate;
                break;
            }
        }
        bClicked = true;
    }
    if (bClicked) {
        const CountryRow& row = COUNTRY_TABLE[rowAt(*pValue)];
        GlobalData& data = global->gameData;
        data.countryCode[0] = row.code[0];
        data.countryCode[1] = row.code[1];
        const D3DXVECTOR3 point = globeDirection(row.longitude * DEGREES_TO_RADIANS, row.latitude * DEGREES_TO_RADIANS);
        data.globePosition[0] = point.x;
        data.globePosition[1] = point.y;
        data.globePosition[2] = point.z;
    }
}

void CountrySelector::renderValue(D3DXVECTOR3 at) {
    const int row = rowAt(*pValue);
    // The name strings run in table order, so the row is added here, not the position.
    const char* name = qel->pLanguage->getString(StringId::COUNTRYNONE + row);
    drawValueText(at, format("%s (%s)", COUNTRY_TABLE[row].code, name));
}
