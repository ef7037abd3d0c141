// Value selectors clicked through pushed mouse events: which press steps the
// value and which only clamps it, the 26-unit reach of the arrows, stored
// values at the ends of int; and every selector with a stored value outside
// its range drawn as its number (or as the first position), never as
// another text.
#include "frontend/widgets/CountrySelector.h"
#include "frontend/widgets/EnumSelector.h"
#include "frontend/widgets/KeyBindingItem.h"
#include "frontend/widgets/SliderItem.h"
#include "frontend/widgets/ValueSelector.h"
#include "localisation/StringId.h"

#include "SettingsWidgetFixture.h"

#include <climits>
#include <functional>

namespace {

using settingstest::SettingsFixture;
using testsupport::pixelRow;
using testsupport::sameBands;
using Selectors = SettingsFixture;

// The arrow points of a 200-wide item at the origin lie at x = -76 and 76.
constexpr float LEFT = -76;
constexpr float RIGHT = 76;

TEST_F(Selectors, EveryPressOnTheItemClampsAndLatchesAndOnlyPressesNearAnArrowStep) {
    const struct {
        int start, minValue, maxValue, step;
        float x;
        int expected;
    } cases[] = {
        {5, 0, 10, 1, LEFT, 4},
        {5, 0, 10, 1, RIGHT, 6},
        {5, 0, 10, 1, 0, 5},          // between the arrows: only the sound and the latch
        {0, 0, 10, 1, LEFT, 0},       // at the minimum the left arrow does nothing
        {9, 0, 10, 3, RIGHT, 10},     // a step past the maximum stops there
        {5, 0, 10, 1, LEFT + 25, 4},  // closer than 26 units
        {5, 0, 10, 1, LEFT + 26, 5},  // 26 units is too far
        {5, 0, 10, 1, RIGHT - 26, 5},
        {-3, 1, 3, 1, 0, 1},          // a stored value below the range is raised by any press
        {INT_MAX, 0, 10, 1, RIGHT, 10}, // no overflow on the way into the range
        {INT_MIN, 0, 10, 1, LEFT, 0},
        {3, 0, 10, INT_MAX, RIGHT, 10},
        {3, 0, 10, INT_MAX, LEFT, 0},
    };
    int value = 0;
    auto* selector = pushItem(new ValueSelector(D3DXVECTOR3{0, 0, 0}, "V", "", &value, 0, 0, 1));
    for (const auto& c : cases) {
        value = c.start;
        selector->minValue = c.minValue;
        selector->maxValue = c.maxValue;
        selector->step = c.step;
        forgetClickSound();
        clickAt(c.x, 0);
        EXPECT_EQ(value, c.expected) << "from " << c.start << " at x = " << c.x;
        EXPECT_TRUE(selector->takeClicked()) << "from " << c.start << " at x = " << c.x;
        EXPECT_TRUE(clickSounded());
    }
}

TEST_F(Selectors, ADisabledOrUnhoveredSelectorIgnoresPresses) {
    int value = 5;
    auto* selector = pushItem(new ValueSelector(D3DXVECTOR3{0, 0, 0}, "V", "", &value, 0, 10, 1));
    clickAt(0, 100);
    EXPECT_EQ(value, 5);
    EXPECT_FALSE(selector->takeClicked());
    selector->bDisabled = true;
    clickAt(RIGHT, 0);
    EXPECT_EQ(value, 5);
    EXPECT_FALSE(selector->takeClicked());
}

TEST_F(Selectors, StoredValuesOutsideTheRangeDrawAsTheirNumberOrAsTheFirstPositionAndNeverCrash) {
    // Each case draws an item over (y = 100) and a reference item under
    // (y = -100) with the same caption; the two bands must look alike, and
    // must differ from a different reference (so the drawing tells them apart).
    using Make = std::function<MenuItem*(D3DXVECTOR3, int*)>;
    const Make enumSelector = [](D3DXVECTOR3 at, int* v) {
        return new EnumSelector(at, "S", "", v, 0, 1, toIndex(StringId::ENUMDIFFICULTY0));
    };
    const Make number = [](D3DXVECTOR3 at, int* v) { return new ValueSelector(at, "S", "", v, 0, 1, 1); };
    const Make slider = [](D3DXVECTOR3 at, int* v) { return new SliderItem(at, "S", "", v, 0, 24); };
    const Make binding = [](D3DXVECTOR3 at, int* v) { return new KeyBindingItem(at, "S", "", v); };
    const Make country = [](D3DXVECTOR3 at, int* v) { return new CountrySelector(at, "S", "", v); };
    const struct {
        const char* name;
        Make item;
        int stored;
        Make reference;
        int same;
        int different;
    } cases[] = {
        {"enum above its range", enumSelector, 7, number, 7, 8},
        {"enum below its range", enumSelector, -1, number, -1, 1},
        {"enum in its range", enumSelector, 1, enumSelector, 1, 0},
        {"slider above its maximum", slider, 30, slider, 24, 23},
        {"slider below zero", slider, -5, slider, 0, 1},
        {"binding past the slots", binding, 999, binding, 0, 0x39},
        {"binding below the slots", binding, -1, binding, 0, 0x39},
        {"country past the table", country, 500, country, 0, 1},
        {"country below the table", country, -3, country, 0, 1},
    };
    moveMouseTo(300, -230);
    for (const auto& c : cases) {
        int stored = c.stored, same = c.same, different = c.different;
        for (int* reference : {&same, &different}) {
            auto* screen = new Context();
            screen->bDeleteWhenPopped = true;
            screen->addChild(c.item(D3DXVECTOR3{0, 100, 0}, &stored));
            screen->addChild(c.reference(D3DXVECTOR3{0, -100, 0}, reference));
            push(screen);
            auto image = snapshot();
            EXPECT_EQ(sameBands(*image, pixelRow(100) - 30, pixelRow(-100) - 30, 60), reference == &same)
                << c.name << (reference == &same ? ": unlike the reference" : ": like a different value");
            screen->bFinished = true;
            frames(2);
            EXPECT_EQ(stored, c.stored) << c.name << ": drawing changed the value";
        }
    }
}

} // namespace
