/*
 * Builds the second player's page with the same helpers as the first player's, passing player
 * index 1 instead of 0.
 */
#include "frontend/screens/ContextPlayer2Controls.h"

#include "frontend/screens/OptionsFrame.h"

ContextPlayer2Controls::ContextPlayer2Controls() {
    OptionsFrame::setUp(*this);
    OptionsFrame::addTitle(*this, StringId::CONTROLS2);
    OptionsFrame::addKeyBindings(*this, 1);
    OptionsFrame::addBack(*this);
}

ContextPlayer2Controls::~ContextPlayer2Controls() = default;
