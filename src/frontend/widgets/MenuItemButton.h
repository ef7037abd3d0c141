#pragma once
// A push button: a menu item with the button frames ("gui-game-button",
// insets 25, 0, 0, 25, width 200) and its caption centred. A press of any
// mouse button while the pointer is over an enabled button is a click. With
// confirmText set, the click only asks the question in a message box pushed
// on the screen stack (Yes, No); the box writes its answer into
// confirmResult, and Yes fires the click in the first tick of the button's
// screen after the box has closed. The box must close before the button
// dies, which holds because the box covers the button's screen.
#include "frontend/widgets/MenuItem.h"

class MenuItemButton : public MenuItem {
public:
    MenuItemButton(D3DXVECTOR3 position, const std::string& caption, const std::string& hint);
    ~MenuItemButton() override;

    void tick(double time, double dt) override;

    // The confirmation's question; empty: none.
    std::string confirmText;
    // Written by the confirmation box: 0 Yes, 1 No, -1 no answer.
    int confirmResult = -1;
};
