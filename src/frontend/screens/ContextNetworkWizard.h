#pragma once
// The network wizard's first page: explains the connection test, can switch
// a full-screen game to a window for the test ("Run test on desktop", on by
// default until the wizard has once run) so that a firewall's question can
// be seen, binds the game's UDP port for a moment (the moment a firewall
// asks), and posts the game's name and version to the web server's test
// page. A reply that is exactly an address ("a.b.c.d:port") is stored as the
// record's public address; anything else, and any failure, stores 0.0.0.0:0
// and the player may still go on. Next then opens the configuration page.
//
// The first Next, when the toggle is on in full screen, only switches to a
// window; the second starts the test. However the wizard is left (Cancel,
// Escape, Next, or the program ending with it open), the player's
// full-screen choice comes back: the wizard puts it back itself when it
// closes, and while it holds the window it leaves the choice in
// Global::pendingFullScreenRestore for an exit that passes it by.
//
// The screen owns its request and deletes it when it closes, also while it
// runs (the worker then finishes on its own, unseen). Server replies and
// error texts are cleaned (OutsideText) before they are shown. Main thread
// only.
#include "engine/core/Context.h"

#include <memory>

class HttpRequest;
class MenuItemButton;
class MessageViewer;
class ToggleItem;

class ContextNetworkWizard : public Context {
public:
    ContextNetworkWizard();
    ~ContextNetworkWizard() override;

    // The children, then the test's result (once), Next and Help.
    void tickContents(double time, double dt) override;

    MessageViewer* pViewer = nullptr;      // child
    std::unique_ptr<HttpRequest> pTest;    // null until the test starts
    MenuItemButton* pNextButton = nullptr; // child
    MenuItemButton* pHelpButton = nullptr; // child
    ToggleItem* pToggle = nullptr;         // child
    // The record's full-screen choice when the wizard opened.
    bool bSavedFullScreen = false;
    // Bound to the toggle.
    bool bRunOnDesktop = false;

private:
    void showResult(int state);
    void startTest();
    // The saved full-screen choice back into the record and the display.
    void restoreFullScreen();
};
