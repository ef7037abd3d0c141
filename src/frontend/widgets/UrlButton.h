#pragma once
// A button that ends the program to open a link: its click stores url as
// the global object's exit link and raises the screen stack's quit flag; the
// application shell opens the link after the engine has shut down. The link
// is stored as it is (also when empty); screens build web links through
// WebLinks, which checks the user-editable parts.
#include "frontend/widgets/MenuItemButton.h"

class UrlButton : public MenuItemButton {
public:
    UrlButton(D3DXVECTOR3 position, const std::string& caption, const std::string& hint);
    ~UrlButton() override;

    // The latch and the sound, then the exit link and the quit flag.
    void onClick() override;

    std::string url;
};
