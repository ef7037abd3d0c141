#pragma once
// The options menu: one button per settings page (Gameplay, Controls,
// Graphics, Sound), the network wizard, the language change (only in the
// multi-language configuration), Help and Back. Each page is a screen of its
// own pushed on the stack. The language change does not switch the running
// program: it clears the stored language, so that the next start asks for
// it again, and says so in a notice. Main thread only.
#include "engine/core/engine/Context.h"

class MenuItemButton;

class ContextOptions : public Context {
public:
    ContextOptions();
    ~ContextOptions() override;

    // The children, then each button's click in the order of the buttons.
    void tickContents(double time, double dt) override;

    MenuItemButton* pGameplay = nullptr;      // child
    MenuItemButton* pControls = nullptr;      // child
    MenuItemButton* pGraphics = nullptr;      // child
    MenuItemButton* pSound = nullptr;         // child
    MenuItemButton* pNetworkWizard = nullptr; // child
    MenuItemButton* pLanguage = nullptr;      // child; null without bMultilanguage
    MenuItemButton* pHelp = nullptr;          // child
};
