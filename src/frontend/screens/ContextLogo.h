#pragma once
// The logo splash (placeholder until it is built): finishes at once.
#include "engine/core/Context.h"

class ContextLogo : public Context {
public:
    ContextLogo() {
        bDeleteWhenPopped = true;
        bFinished = true;
    }
    void onEnter(bool) override { bFinished = true; }
};
