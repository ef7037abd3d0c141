/*
 * Fills the Controls page with the first player's bindings, a fixed menu-key row and a way to the
 * second player's page. The menu-key row is made of two widgets at one position: a disabled item
 * with the caption and hint, and a text label with the key's name. The base class constructor has
 * already run OptionsFrame::setUp, so this one starts with the title.
 */
#include "frontend/screens/ContextOptionsControls.h"

#include "engine/core/engine/Qel.h"
#include "engine/media/input/QelInput.h"
#include "engine/media/text/FontQuad.h"
#include "frontend/global/Global.h"
#include "frontend/screens/ContextPlayer2Controls.h"
#include "frontend/screens/OptionsFrame.h"
#include "frontend/stack/ContextManager.h"
#include "frontend/widgets/MenuItemButton.h"
#include "frontend/widgets/TextLabel.h"
#include "localisation/Language.h"

namespace {

constexpr float MENU_KEY_Y = -120.0f;
constexpr int MENU_KEY_WIDTH = 192;
constexpr int MENU_KEY_SLOT = 1; // Escape
constexpr UColor MENU_KEY_COLOR{0xff406080u};
constexpr float PLAYER2_FROM_RIGHT = 146.0f;

} // namespace

ContextOptionsControls::ContextOptionsControls() {
    Language* language = qel->pLanguage;
    OptionsFrame::addTitle(*this, StringId::CONTROLS);
    OptionsFrame::addKeyBindings(*this, 0);

    auto* menuKey = new MenuItem(D3DXVECTOR3{0, MENU_KEY_Y, 0}, language->getString(StringId::CONTROLSINGAMEMENU), "");
    menuKey->setWidth(MENU_KEY_WIDTH);
    menuKey->captionLocation = 4;
    // Disabling the item keeps the key from being changed here; disabledHint is the text that goes
    // with that state.
    menuKey->bDisabled = true;
    menuKey->disabledHint = language->getString(StringId::CONTROLSINGAMEMENUHINT);
    addChild(menuKey);
    auto* keyName = new TextLabel(D3DXVECTOR3{0, MENU_KEY_Y, 0}, qel->pQelInput->keyName(MENU_KEY_SLOT),
                                  global->fontMedium, MENU_KEY_COLOR);
    keyName->bShadow = false;
    keyName->alignment = FONT_ALIGN_CENTER | FONT_ALIGN_VCENTER;
    addChild(keyName);

    // The x is measured from the right edge: with a half width of 320 it is 320 - 146 = 174.
    pPlayer2 = new MenuItemButton(
        OptionsFrame::bottomRow(static_cast<float>(OptionsFrame::halfWidth()) - PLAYER2_FROM_RIGHT),
        language->getString(StringId::CONTROLS2DOTS), "");
    addChild(pPlayer2);
    OptionsFrame::addBack(*this);
}

ContextOptionsControls::~ContextOptionsControls() = default;

void ContextOptionsControls::tickContents(double t, double dt) {
    ContextSettingsPage::tickContents(t, dt);
    if (pPlayer2->takeClicked())
        global->contextManager->pushContext(new ContextPlayer2Controls());
}
