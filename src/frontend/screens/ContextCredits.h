#pragma once
// The credits: the version in the bottom right corner and the rising
// credit lines over the menu background. The screen ends by itself after 60
// seconds of its own time, or earlier by Escape, either player's fire key or
// a mouse click. Main thread only.
#include "engine/core/engine/Context.h"

class CreditsScroller;

class ContextCredits : public Context {
public:
    ContextCredits();
    ~ContextCredits() override;

    CreditsScroller* pScroller = nullptr; // child
};
