#pragma once
// The Hall of Fame's second page: World-wide scores (ends the program and
// opens the web server's table in the browser), Upload scores (the network
// wizard instead until it has once run), and Reset scores, which asks "Are
// you sure?" first and then puts the default table back and clears the
// highlighted row; the record reaches the disk at the next normal exit. Over the shared menu background; Escape closes it;
// deleted when popped.
#include "engine/core/engine/Context.h"

class MenuItemButton;

class ContextHallOfFameOptions : public Context {
public:
    ContextHallOfFameOptions();
    ~ContextHallOfFameOptions() override;

    // The children, then the reset and upload latches.
    void tickContents(double time, double dt) override;

    MenuItemButton* pResetButton = nullptr;  // child
    MenuItemButton* pUploadButton = nullptr; // child
};
