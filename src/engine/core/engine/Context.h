#pragma once
// A screen or scene: an engine object whose children are its contents, with
// its own clock, time scale, camera and clear colour, an optional pre- and
// post-context ticked and drawn around it, and the behaviour flags that the
// screen stack reads. A screen takes its time step from the frame pacer, not
// from its caller: the last frame's duration, limited to
// Qel::maxFrameDuration, then scaled. While it ticks or draws it is
// Qel::pCurrentContext, saved and restored around each nested screen.
// Main thread only.
#include "engine/core/objects/QelBase.h"
#include "engine/core/objects/UColor.h"
#include "platform/d3d8/D3DXVector.h"

class Camera;

class Context : public QelBase {
public:
    Context();
    // Deletes the camera.
    ~Context() override;
    const ClassInfo* getClassInfo() const override;

    // The two arguments are not used: a screen runs its own clock.
    void tick(double time, double dt) override;
    void render() override;

    // The entry points of the frame loop and the screen stack.
    virtual void tickFrame(double time, double dt);
    virtual void renderFrame();
    // Told by the screen stack when the screen becomes the top one (bFirst
    // the first time) and when it stops being it (bPopped when removed).
    virtual void onEnter(bool bFirst);
    virtual void onExit(bool bPopped);
    // The screen's own step and drawing: its state machine and children.
    virtual void tickContents(double time, double dt);
    virtual void renderContents();

    // Maps the pointer through the camera (only from tick, only with a camera).
    void updateMouseWorld();

    bool bFinished = false;
    bool bDeleteWhenPopped = false;
    bool bEscapeCloses = true;
    bool bSkippable = false;
    bool bConfirmEscape = false;
    bool bShowPointer = true;
    bool bHideFps = false;
    double duration = 0;
    UColor clearColor;
    QelBase* pPreContext = nullptr;  // not owned
    QelBase* pPostContext = nullptr; // not owned
    QelBase* pPointer = nullptr;     // not owned
    double time = 0;
    double dt = 0;
    double timeScale = 1.0;
    D3DXVECTOR3 pointerWorld{0, 0, 0};
    D3DXVECTOR3 pointerWorldPrev{0, 0, 0};
    D3DXVECTOR3 pointerWorldDelta{0, 0, 0};
    Camera* pCamera = nullptr; // owned
    bool bFirstEnter = true;
};
