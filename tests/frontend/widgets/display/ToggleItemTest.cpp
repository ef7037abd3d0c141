// A check box clicked through pushed mouse events: it flips once per press
// over it, whichever button, however long the button is held, and never
// while disabled or when the press lands elsewhere; the check mark shows
// only while the bool is set.
#include "frontend/widgets/ToggleItem.h"

#include "SettingsWidgetFixture.h"

namespace {

using settingstest::SettingsFixture;
using testsupport::pixelRow;
using testsupport::sameBands;
using Toggles = SettingsFixture;

TEST_F(Toggles, APressOverTheBoxFlipsOnceAndNothingElseDoes) {
    bool value = false;
    auto* toggle = pushItem(new ToggleItem(D3DXVECTOR3{0, 0, 0}, "T", "", &value));
    forgetClickSound();
    clickAt(0, 0);
    EXPECT_TRUE(value);
    EXPECT_TRUE(toggle->takeClicked());
    EXPECT_TRUE(clickSounded());

    mouseButton(true, SDL_BUTTON_RIGHT);
    frames(5);
    mouseButton(false, SDL_BUTTON_RIGHT);
    frame();
    EXPECT_FALSE(value) << "one flip for a held button";
    EXPECT_TRUE(toggle->takeClicked());

    clickAt(40, 0); // beside the 50-wide box
    EXPECT_FALSE(value);
    EXPECT_FALSE(toggle->takeClicked());

    toggle->bDisabled = true;
    clickAt(0, 0);
    EXPECT_FALSE(value);
    EXPECT_FALSE(toggle->takeClicked());
}

TEST_F(Toggles, TheCheckMarkShowsOnlyWhileTheBoolIsSet) {
    bool on = true, off = false;
    auto* screen = new Context();
    screen->bDeleteWhenPopped = true;
    screen->addChild(new ToggleItem(D3DXVECTOR3{0, 100, 0}, "T", "", &on));
    screen->addChild(new ToggleItem(D3DXVECTOR3{0, -100, 0}, "T", "", &off));
    push(screen);
    moveMouseTo(300, -230);
    auto image = snapshot();
    EXPECT_FALSE(sameBands(*image, pixelRow(100) - 30, pixelRow(-100) - 30, 60));
    off = true;
    image = snapshot();
    EXPECT_TRUE(sameBands(*image, pixelRow(100) - 30, pixelRow(-100) - 30, 60));
}

} // namespace
