/*
 * Extends a button's click to finish whichever screen is on top of the stack at that moment; with
 * no top screen, just the base click happens.
 */
#include "frontend/widgets/MenuItemCloseButton.h"

#include "frontend/global/Global.h"
#include "frontend/stack/ContextManager.h"

MenuItemCloseButton::MenuItemCloseButton(D3DXVECTOR3 where, const std::string& captionText,
                                         const std::string& hintText)
    : MenuItemButton(where, captionText, hintText) {}

MenuItemCloseButton::~MenuItemCloseButton() = default;

void MenuItemCloseButton::onClick() {
    MenuItem::onClick();
    if (Context* top = global->contextManager->getTopContext())
        top->bFinished = true;
}
