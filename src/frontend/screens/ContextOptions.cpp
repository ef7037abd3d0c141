/*
 * Builds a column of buttons and turns each click into a new screen pushed on the context stack.
 * The constructor creates the buttons and keeps their pointers; tickContents lets the children
 * handle the tick and then asks each button whether it was clicked. The language button differs:
 * it writes qel->defaultLanguage and pushes only a notice.
 */
#include "frontend/screens/ContextOptions.h"

#include "engine/core/engine/Qel.h"
#include "frontend/global/Global.h"
#include "frontend/screens/ContextHelp.h"
#include "frontend/screens/ContextMessageBox.h"
#include "frontend/screens/ContextNetworkWizard.h"
#include "frontend/screens/ContextOptionsControls.h"
#include "frontend/screens/ContextOptionsGameplay.h"
#include "frontend/screens/ContextOptionsGraphics.h"
#include "frontend/screens/ContextOptionsSound.h"
#include "frontend/screens/OptionsFrame.h"
#include "frontend/stack/ContextManager.h"
#include "frontend/widgets/MenuItemButton.h"
#include "localisation/Language.h"

namespace {

constexpr int CORNER_BUTTON_WIDTH = 128;

MenuItemButton* addButton(Context& screen, float y, StringId caption) {
    auto* button = new MenuItemButton(D3DXVECTOR3{0, y, 0}, qel->pLanguage->getString(caption), "");
    screen.addChild(button);
    return button;
}

// Hands the new screen to the stack; this menu keeps no pointer to it and does not delete it.
void push(Context* screen) { global->contextManager->pushContext(screen); }

} // namespace

ContextOptions::ContextOptions() {
    OptionsFrame::setUp(*this);
    OptionsFrame::addTitle(*this, StringId::OPTIONS);
    pGameplay = addButton(*this, 80, StringId::GAMEPLAY);
    pControls = addButton(*this, 40, StringId::CONTROLS);
    pGraphics = addButton(*this, 0, StringId::GRAPHICS);
    pSound = addButton(*this, -40, StringId::SOUND);
    pNetworkWizard = addButton(*this, -80, StringId::NETWORKWIZARD);
    // Language takes the lowest place in the column, 40 units under the wizard at -80, so leaving
    // it out opens no gap between the others.
    if (qel->bMultilanguage)
        pLanguage = addButton(*this, -120, StringId::CHANGELANGUAGE);
    pHelp = new MenuItemButton(OptionsFrame::bottomRow(0), qel->pLanguage->getString(StringId::HELP), "");
    pHelp->setWidth(CORNER_BUTTON_WIDTH);
    addChild(pHelp);
    OptionsFrame::addBack(*this);
}

ContextOptions::~ContextOptions() = default;

void ContextOptions::tickContents(double t, double dt) {
    Context::tickContents(t, dt);
    if (pGameplay->takeClicked())
        push(new ContextOptionsGameplay());
    if (pControls->takeClicked())
        push(new ContextOptionsControls());
    if (pGraphics->takeClicked())
        push(new ContextOptionsGraphics());
    if (pSound->takeClicked())
        push(new ContextOptionsSound());
    if (pNetworkWizard->takeClicked())
        push(new ContextNetworkWizard());
    if (pLanguage && pLanguage->takeClicked()) {
        // -1 is no index into the languages; a click on a LanguageFlag puts a real one in the same
        // field. qel->pLanguage is untouched, so the notice still appears in the running language.
        qel->defaultLanguage = -1;
        auto* notice = new ContextMessageBox();
        notice->title = qel->pLanguage->getString(StringId::CHANGELANGUAGE);
        notice->text = qel->pLanguage->getString(StringId::CHANGELANGUAGETEXT);
        notice->build();
        push(notice);
    }
    if (pHelp->takeClicked())
        push(new ContextHelp());
}
