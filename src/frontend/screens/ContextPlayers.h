#pragma once
// The player list: a dialog over the screen below it with the profile names,
// one row each, the current one marked and white. A click on a row makes
// that profile current; Add opens the name entry for a new profile (up to
// eight from here), Delete removes the current profile after "Are you
// sure?" (never the last one), Done or Escape closes the list. A click that
// an enabled button takes picks no row as well (with nine or ten profiles,
// possible only from a file, the last rows lie under the buttons). Deleted
// when popped.
#include "engine/core/engine/Context.h"

class MenuItemButton;

class ContextPlayers : public Context {
public:
    // Plays "pop".
    ContextPlayers();
    ~ContextPlayers() override;

    // The buttons' limits, the children, Add and Delete, then row picking.
    void tickContents(double time, double dt) override;
    // The screen below, the children, then the rows.
    void renderContents() override;

    MenuItemButton* pAddButton = nullptr;    // child
    MenuItemButton* pDeleteButton = nullptr; // child
    MenuItemButton* pDoneButton = nullptr;   // child
};
