#pragma once
// The Gameplay page: difficulty, shared lives and the cheats switch, bound
// to the game record. The game reads them when it needs them, so closing the
// page applies nothing. Main thread only.
#include "engine/core/engine/Context.h"

class ContextOptionsGameplay : public Context {
public:
    ContextOptionsGameplay();
    ~ContextOptionsGameplay() override;
};
