/*
 * Turns a click into a stored link and a request to quit.
 */
#include "frontend/widgets/UrlButton.h"

#include "frontend/global/Global.h"
#include "frontend/stack/ContextManager.h"

UrlButton::UrlButton(D3DXVECTOR3 where, const std::string& captionText, const std::string& hintText)
    : MenuItemButton(where, captionText, hintText) {}

UrlButton::~UrlButton() = default;

void UrlButton::onClick() {
    // Named directly, so an onClick defined by MenuItemButton would not run.
    MenuItem::onClick();
    global->exitUrl = url;
    global->contextManager->bQuit = true;
}
