#pragma once
// The main menu's greeting of the current player ("Hello, <name>!") with the
// line "Click here to change players." below it. A click on the greeting
// opens the player list; while the current profile has no name it opens the
// name entry, which cannot be left without a name, each time its screen is
// ticked (only the top screen is, so that is once per return to the menu).
// A child of its screen; main thread only.
#include "engine/core/objects/QelBase.h"

class TextLabel;

class PlayerGreeting : public QelBase {
public:
    // The two labels, as children.
    PlayerGreeting();
    ~PlayerGreeting() override;

    // The greeting's text, the children, the hover colour, the click, and
    // the forced name entry.
    void tick(double time, double dt) override;

    TextLabel* pLabel = nullptr; // child, kept alive by the greeting
};
