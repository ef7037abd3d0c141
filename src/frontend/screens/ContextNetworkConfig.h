#pragma once
// The network wizard's second page: the player's country, written into the
// record as the selector moves; Finish marks the wizard as done, Cancel and
// Escape leave that mark as it was. Over the shared menu background;
// deleted when popped. Main thread only.
#include "engine/core/Context.h"

class MenuItemButton;

class ContextNetworkConfig : public Context {
public:
    ContextNetworkConfig();
    ~ContextNetworkConfig() override;

    // The children, then Finish.
    void tickContents(double time, double dt) override;

    MenuItemButton* pFinishButton = nullptr; // child
};
