/*
 * Runs the connection test and then hands over to the country page. Next has up to three meanings
 * in turn: leave full screen if that was chosen, start the test, and go on once the test has
 * ended. Whether pTest exists tells the last stage from the earlier ones. The saved full-screen
 * choice is put back when the wizard moves on or is destroyed, and a pending copy in the global
 * object covers a shutdown in between.
 */
#include "frontend/screens/ContextNetworkWizard.h"

#include "engine/core/engine/Qel.h"
#include "engine/core/net/HttpRequest.h"
#include "engine/core/net/NetAddress.h"
#include "engine/core/net/NetConnection.h"
#include "frontend/global/Global.h"
#include "frontend/global/WebLinks.h"
#include "frontend/screens/ContextHelp.h"
#include "frontend/screens/ContextNetworkConfig.h"
#include "frontend/stack/ContextManager.h"
#include "frontend/widgets/MenuItemButton.h"
#include "frontend/widgets/MessageViewer.h"
#include "frontend/widgets/OutsideText.h"
#include "frontend/widgets/ToggleItem.h"
#include "localisation/Language.h"

#include <cstring>

namespace {

// 0.0.0.0 port 0: what the record holds when the test found no address.
NetAddress noAddress() {
    NetAddress address;
    // The whole structure is cleared first and the family set afterwards; the other order would
    // wipe the family again.
    std::memset(&address.sockAddr, 0, sizeof address.sockAddr);
    address.sockAddr.sin_family = winsock::AF_INET;
    return address;
}

// The reply without the line ends and blanks a server leaves at its end.
std::string trimEnd(std::string text) {
    // Testing for empty first keeps back() from being called on an empty string, as happens when
    // the reply is nothing but blanks.
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ' || text.back() == '\t'))
        text.pop_back();
    return text;
}

} // namespace

ContextNetworkWizard::ContextNetworkWizard() : ContextNetworkPage(StringId::NETWORKWIZARD) {
    GlobalData& record = global->gameData;
    // Taken before anything here can change the record, as this is the value restoreFullScreen
    // writes back.
    bSavedFullScreen = record.bFullScreen;
    bRunOnDesktop = !record.bNetworkWizardDone;

    Language* language = qel->pLanguage;
    pViewer = addViewer();
    pViewer->addMessage(language->getString(StringId::NETTESTINTRO1));
    pViewer->addMessage("");
    pViewer->addMessage(language->getString(StringId::NETTESTINTRO2));
    pViewer->addMessage(language->getString(StringId::NETTESTINTRO3));
    pViewer->addMessage(language->getString(StringId::NETTESTINTRO4));

    pNextButton = addCancelAndAction(StringId::NEXT);
    pHelpButton = new MenuItemButton({0, 50 - halfHeight, 0}, language->getString(StringId::HELP), "");
    pHelpButton->setWidth(128);
    addChild(pHelpButton);
    // The toggle works directly on bRunOnDesktop, so the member holds the player's current choice
    // when Next is pressed.
    pToggle = new ToggleItem({halfWidth - 100, 100 - halfHeight, 0}, language->getString(StringId::RUNTESTONDESKTOP),
                             language->getString(StringId::RUNTESTONDESKTOPHINT), &bRunOnDesktop);
    // In a window there is nothing to leave, so the choice is hidden. bRunOnDesktop may still be
    // true then, which is why Next also checks the record's full-screen flag.
    if (!record.bFullScreen) {
        pToggle->bDisabled = true;
        pToggle->bHidden = true;
    }
    addChild(pToggle);
}

ContextNetworkWizard::~ContextNetworkWizard() {
    // A running test finishes on its worker into the request's own block.
    pTest.reset();
    // At shutdown nothing is applied: Global writes the pending choice back
    // into the record and the configuration before it saves them.
    if (global && !global->bShuttingDown)
        restoreFullScreen();
}

// The record is corrected before applySettings so that the saved choice is what gets applied. It
// can run twice, on Next and again in the destructor, and writes the same value both times.
void ContextNetworkWizard::restoreFullScreen() {
    global->gameData.bFullScreen = bSavedFullScreen;
    global->pendingFullScreenRestore.reset();
    global->applySettings();
}

void ContextNetworkWizard::tickContents(double time, double dt) {
    Context::tickContents(time, dt);

    // Polled before Next is looked at, so a result that arrives in this tick is shown and stored
    // first. pTest is kept after the result, because its existence is what lets Next go on.
    if (pTest) {
        int state = takeResult(*pTest);
        if (state != HTTP_IDLE)
            showResult(state);
    }

    if (pNextButton->takeClicked()) {
        if (pTest) {
            bFinished = true;
            // Done before the push, so the country page opens with the player's own screen mode
            // back in the record.
            restoreFullScreen();
            global->contextManager->pushContext(new ContextNetworkConfig());
        } else {
            pToggle->bDisabled = true;
            pToggle->bHidden = true;
            GlobalData& record = global->gameData;
            // Starting in full screen with the toggle on, the first press only switches to the
            // desktop and returns. The second press finds bFullScreen false and starts the test,
            // and a press after the result opens the country page.
            if (bRunOnDesktop && record.bFullScreen) {
                record.bFullScreen = false;
                // Remembers the real choice outside this screen while the record holds false, so
                // that a shutdown during the test does not save the temporary value.
                global->pendingFullScreenRestore = bSavedFullScreen;
                global->applySettings();
                return;
            }
            startTest();
        }
    }

    if (pHelpButton->takeClicked())
        global->contextManager->pushContext(new ContextHelp());
}

// Each path through here sets the record's public address, either to the parsed reply or to the
// empty address, so an address from an earlier test does not survive a failed one.
void ContextNetworkWizard::showResult(int state) {
    Language* language = qel->pLanguage;
    GlobalData& record = global->gameData;
    if (state == HTTP_DONE) {
        std::string reply = trimEnd(pTest->response);
        if (NetAddress::parse(reply)) {
            pViewer->addMessage(language->getString(StringId::NETTESTSUCCESS));
            record.publicAddress = NetAddress(reply);
        } else {
            for (const std::string& line : OutsideText::lastLines(pTest->lines))
                pViewer->addMessage(line);
            pViewer->addMessage(language->getString(StringId::CHECKCONNECTION));
            pViewer->addMessage(language->getString(StringId::NETTESTFAIL1));
            record.publicAddress = noAddress();
        }
        pViewer->addMessage(language->getString(StringId::DONEDOT));
    } else {
        pViewer->addMessage(OutsideText::clean(pTest->error));
        pViewer->addMessage(language->getString(StringId::CHECKCONNECTION));
        pViewer->addMessage(language->getString(StringId::NETTESTFAIL1));
        record.publicAddress = noAddress();
    }
    // Enabled after a failure too, so a player without a working connection can still reach the
    // country page.
    pNextButton->bDisabled = false;
}

void ContextNetworkWizard::startTest() {
    // Next stays off until showResult. A press while the test is running would otherwise find
    // pTest set and leave the wizard before the result is in.
    pNextButton->bDisabled = true;
    pViewer->addMessage(qel->pLanguage->getString(StringId::STARTINGDOTS));
    {
        // Bound only for the moment a firewall needs to notice the game; a
        // port already in use is logged by the connection and passed over.
        NetConnection endpoint{NetAddress()};
    }
    pTest =
        std::make_unique<HttpRequest>(WebLinks::getWebServer(), WebLinks::getRequestPath("/qzr/nettest.php"));
    // The form fields must be in place before start hands the request to its worker.
    addGameFields(*pTest);
    pTest->start();
}
