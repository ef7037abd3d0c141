#pragma once
// The company-logo splash of start-up: the picture "drovane:0" fading in
// over 0.25 s, held, and fading out over the last 0.5 s of its 2.5 s, on
// black, for 3.5 s in all. Either player's fire key or any mouse click skips
// it, Escape closes it; the pointer is hidden. Deleted when popped.
#include "engine/core/engine/Context.h"
#include "engine/media/drawing/TextureHold.h"

class ContextLogo : public Context {
public:
    // Fatal when "drovane:0" is not registered.
    ContextLogo();
    ~ContextLogo() override;
    // The picture's image is held from the first entry until the splash
    // leaves the stack (no other screen shows it).
    void onEnter(bool bFirst) override;
    void onExit(bool bPopped) override;

private:
    TextureHold image;
};
