#pragma once
// The second player's six key bindings, opened from the Controls page over
// it; closing it applies nothing (the Controls page does when it closes).
#include "engine/core/engine/Context.h"

class ContextPlayer2Controls : public Context {
public:
    ContextPlayer2Controls();
    ~ContextPlayer2Controls() override;
};
