/*
 * Lays out the main menu in the constructor and afterwards turns latched button clicks into
 * actions once per tick. The children tick first, then the clicks are read, and each one either
 * starts a game or pushes a new screen on the shared context manager. That order matters because a
 * child may itself push a screen during its tick, in which case the clicks are thrown away.
 */
#include "frontend/screens/ContextMain.h"

#include "engine/core/engine/Qel.h"
#include "engine/core/storage/ErrorManager.h"
#include "engine/media/graphics/QelGraphics.h"
#include "engine/media/input/QelInput.h"
#include "frontend/global/Global.h"
#include "frontend/global/WebLinks.h"
#include "frontend/screens/ContextBackground.h"
#include "frontend/screens/ContextCredits.h"
#include "frontend/screens/ContextHallOfFame.h"
#include "frontend/screens/ContextOptions.h"
#include "frontend/screens/LogoPicture.h"
#include "frontend/screens/PlayerGreeting.h"
#include "frontend/stack/ContextManager.h"
#include "frontend/widgets/MenuItemButton.h"
#include "frontend/widgets/MenuItemCloseButton.h"
#include "frontend/widgets/UrlButton.h"
#include "localisation/Language.h"

namespace {

constexpr int DIK_X = 0x2D;
// The input service's modifier code for Ctrl and Alt held together.
constexpr int MODIFIERS_CTRL_ALT = 4;
constexpr int LINK_BUTTON_WIDTH = 128;

} // namespace

ContextMain::ContextMain() {
    bDeleteWhenPopped = true;
    bConfirmEscape = true;
    // Both screens belong to the global object and are only borrowed here, so they must exist
    // before a main menu is constructed.
    pPreContext = global->menuBackground;
    pPostContext = global->menuOverlay;

    Language* language = qel->pLanguage;
    // Half the logical screen, since positions are measured from the centre. At 640 by 480, w is
    // 320 and h is 240, the same values used when there is no graphics service.
    int w = qel->pQelGraphics ? qel->pQelGraphics->logicalWidth / 2 : 320;
    int h = qel->pQelGraphics ? qel->pQelGraphics->logicalHeight / 2 : 240;

    auto* logo = new LogoPicture("logo:0");
    logo->setScale(0.75f);
    // 80 units below the top edge: y = 160 on a screen 480 high.
    logo->setPosition(0, static_cast<float>(h - 80), 0);
    addChild(logo);
    addChild(new PlayerGreeting());

    pStartButton = new MenuItemButton({0, 0, 0}, language->getString(StringId::STARTGAME), "");
    addChild(pStartButton);
    pHallOfFameButton = new MenuItemButton({0, -40, 0}, language->getString(StringId::HIGHSCORES), "");
    addChild(pHallOfFameButton);
    pOptionsButton = new MenuItemButton({0, -80, 0}, language->getString(StringId::OPTIONSDOTS), "");
    addChild(pOptionsButton);
    pCreditsButton = new MenuItemButton({0, -120, 0}, language->getString(StringId::CREDITS), "");
    addChild(pCreditsButton);

    // The website link and Quit mirror each other in the bottom corners. At 640 by 480 they sit at
    // x = 220 and x = -220, both at y = -190, which is 50 above the lower edge.
    auto* website = new UrlButton({static_cast<float>(w - 100), static_cast<float>(50 - h), 0},
                                  language->getString(StringId::WEBSITE), language->getString(StringId::WEBSITEHINT));
    website->setWidth(LINK_BUTTON_WIDTH);
    website->url = WebLinks::getWebsiteLink();
    addChild(website);
    auto* quit = new MenuItemCloseButton({static_cast<float>(100 - w), static_cast<float>(50 - h), 0},
                                         language->getString(StringId::QUIT), "");
    quit->setWidth(LINK_BUTTON_WIDTH);
    addChild(quit);
}

ContextMain::~ContextMain() = default;

void ContextMain::tickContents(double time, double dt) {
    Context::tickContents(time, dt);

    QelInput* input = qel->pQelInput;
    // The modifier code is compared for equality, so X together with any other modifier state does
    // nothing. This test comes before the check for the top screen and therefore works even when
    // the greeting has just pushed its name entry.
    if (input && input->isKeyDown(DIK_X) && input->modifiers == MODIFIERS_CTRL_ALT)
        QEL_ERROR("Crash requested.", "ContextMain::tickContents");

    // The greeting pushed the forced name entry: the menu has lost the input
    // for this tick, and a click latched now must neither start a game with
    // an unnamed profile nor open a screen once the name has been typed.
    if (global->contextManager->getTopContext() != this) {
        // The results are dropped on purpose: taking a click is what clears its latch.
        pStartButton->takeClicked();
        pOptionsButton->takeClicked();
        pHallOfFameButton->takeClicked();
        pCreditsButton->takeClicked();
        return;
    }

    // These are separate tests and not an else chain, so clicks latched in the same tick are all
    // served, in this order.
    if (pStartButton->takeClicked())
        startGame();
    if (pOptionsButton->takeClicked())
        global->contextManager->pushContext(new ContextOptions());
    if (pHallOfFameButton->takeClicked())
        global->contextManager->pushContext(new ContextHallOfFame());
    if (pCreditsButton->takeClicked())
        global->contextManager->pushContext(new ContextCredits());
}

void ContextMain::startGame() {}
