#pragma once
// The screen stack and the root context of every frame. Its children are the
// screens; the last child is the top screen, the only one ticked and drawn
// (and the only one picking reaches). Each tick it pops finished screens,
// tells screens when they become the top or are covered or removed, closes
// the top screen on Escape (after "Are you sure?" when it asks for that),
// lets skippable screens be skipped by either player's fire key or a click,
// and draws the pointer, the transition overlay and the frame-rate text and
// graph above the top screen. With no screen left it raises bQuit.
//
// Ownership: the two layers (pointer and overlay) are owned. Screens are
// children while on the stack; a popped screen is deleted only when its
// bDeleteWhenPopped is set. At destruction the screens still on the stack
// that are deleted when popped are freed, the others are left to their
// owners. Main thread only.
#include "engine/core/engine/Context.h"

class MousePointer;
class TransitionOverlay;

class ContextManager : public Context {
public:
    ContextManager();
    ~ContextManager() override;
    const ClassInfo* getClassInfo() const override;

    // Clears the screen's finished flag and appends it as the top; it is
    // entered at the next tick.
    void pushContext(Context* screen);
    // The last child; null with an empty stack.
    Context* getTopContext();

    QelBase* pick(int& n) override;
    void tickContents(double time, double dt) override;
    void renderContents() override;

    bool bQuit = false;
    Context* pointerLayer = nullptr; // owned
    MousePointer* pointer = nullptr; // child of pointerLayer
    Context* overlayLayer = nullptr; // owned
    TransitionOverlay* overlay = nullptr; // child of overlayLayer
    Context* lastTop = nullptr;
    Context* top = nullptr;
    float shownFps = 0;
    double nextFpsRefresh = 0;
    // The Escape confirmation's answer: 0 Yes, 1 No, -1 none.
    int confirmResult = -1;

private:
    void popFinished();
    void handleEscapeAndSkip();
    void drawFpsGraph();
};
