#pragma once
// The main menu (placeholder until it is built).
#include "engine/core/Context.h"

class ContextMain : public Context {
public:
    ContextMain() = default;
    virtual void startGame() {}
};
