#pragma once
// A button that closes the top screen: its click finishes the screen stack's
// top screen, which the stack pops at its next tick.
#include "frontend/widgets/MenuItemButton.h"

class MenuItemCloseButton : public MenuItemButton {
public:
    MenuItemCloseButton(D3DXVECTOR3 position, const std::string& caption, const std::string& hint);
    ~MenuItemCloseButton() override;

    // The latch and the sound, then the top screen's finished flag.
    void onClick() override;
};
