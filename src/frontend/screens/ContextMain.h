#pragma once
// The main menu: the game's logo, the greeting of the current player, the
// buttons Save the World, Hall of Fame, Options... and Credits, a link to
// the maker's web site and Quit, over the shared menu background. Escape
// asks "Are you sure?" first. The game derives its own main menu and
// overrides startGame; here it does nothing. Holding Ctrl+Alt with X ends
// the program through the fatal path ("Crash requested."), which leaves the
// crash files the next start offers to send. Deleted when popped.
#include "engine/core/engine/Context.h"

class MenuItemButton;

class ContextMain : public Context {
public:
    // Fatal when "logo:0" or a widget's resource is missing.
    ContextMain();
    ~ContextMain() override;

    // The children, the crash request, then each button's click latch in
    // the order start, options, Hall of Fame, credits.
    void tickContents(double time, double dt) override;
    // Starts a game; nothing here.
    virtual void startGame();

    MenuItemButton* pStartButton = nullptr;     // child
    MenuItemButton* pHallOfFameButton = nullptr; // child
    MenuItemButton* pOptionsButton = nullptr;   // child
    MenuItemButton* pCreditsButton = nullptr;   // child
};
