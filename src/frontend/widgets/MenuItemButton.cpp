/*
 * Turns a mouse press over the button into onClick, either at once or after a question. The two
 * halves of tick are linked by confirmResult alone: the first hands its address to the pushed box,
 * the second polls it. The pending answer therefore lives in the button, not in the box.
 */
#include "frontend/widgets/MenuItemButton.h"

#include "engine/core/engine/Qel.h"
#include "engine/media/input/QelInput.h"
#include "frontend/global/Global.h"
#include "frontend/screens/ContextMessageBox.h"
#include "frontend/stack/ContextManager.h"
#include "frontend/widgets/SkinFrame.h"
#include "localisation/Language.h"

MenuItemButton::MenuItemButton(D3DXVECTOR3 where, const std::string& captionText, const std::string& hintText)
    : MenuItem(where, captionText, hintText) {
    setFrames(SkinFrame::findFramedTexture("gui-game-button", 2, "MenuItemButton::MenuItemButton"), 25, 0, 0, 25);
    setWidth(200);
    captionLocation = 5;
}

MenuItemButton::~MenuItemButton() = default;

void MenuItemButton::tick(double t, double step) {
    MenuItem::tick(t, step);
    QelInput* input = qel->pQelInput;
    if (!bDisabled && bHover && input && input->anyMouseClick()) {
        if (confirmText.empty()) {
            onClick();
        } else {
            Language* language = qel->pLanguage;
            auto* box = new ContextMessageBox();
            box->title = "";
            box->text = confirmText;
            box->button1 = language->getString(StringId::YES);
            box->button2 = language->getString(StringId::NO);
            box->pResult = &confirmResult;
            box->build();
            global->contextManager->pushContext(box);
        }
    }
    // Stands outside the click test because the answer comes in a later tick than the press. Going
    // back to -1 makes one Yes fire one click.
    if (confirmResult == 0) {
        onClick();
        confirmResult = -1;
    }
}
