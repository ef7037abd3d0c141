#pragma once
// The Controls page: the first player's six key bindings, the in-game menu
// key (always Escape, shown and not changeable) and the button to the
// second player's page. Closing it applies the settings; opening the second
// player's page only covers it. Main thread only.
#include "frontend/screens/ContextSettingsPage.h"

class MenuItemButton;

class ContextOptionsControls : public ContextSettingsPage {
public:
    ContextOptionsControls();
    ~ContextOptionsControls() override;

    // The children, then the Player 2 button's click.
    void tickContents(double time, double dt) override;

    MenuItemButton* pPlayer2 = nullptr; // child
};
