#pragma once
// The graphics auto-configuration, run as the first screen after loading:
// three test pictures drawn into the back buffer and read back, one pass in
// a frame's render pass after two empty drawings. It finds the texel
// alignment (the sub-pixel offset at which a one-texel probe lands brightest),
// whether the device can feed the vertex colour through the texture factor,
// and whether alpha modulation is broken, and hands the results to the
// graphics service: the alignment when the screen is popped (kept in the
// configuration), the two flags at once (for this run only). A back buffer
// that cannot be read, or a probe too dark to find, ends the run with the
// results reached so far and a warning in the log; nothing here is fatal.
//
// Section "ContextAutoConfigure": bAutoConfigure (run the tests, default
// Yes) and bPauseAutoConfigure (keep the test picture up until Escape,
// default No). Needs the texture "autoConfigure" (frame 0 the probe, anchored
// top-left; frames 1 and 3 solid). Main thread only.
#include "engine/core/engine/Context.h"
#include "platform/d3d8/D3DXVector.h"

#include <cstdint>

class ContextAutoConfigure : public Context {
public:
    ContextAutoConfigure();
    ~ContextAutoConfigure() override;
    const ClassInfo* getClassInfo() const override;

    // When popped, the alignment := -bestOffset and the results are logged;
    // always the normal render state again.
    void onExit(bool bPopped) override;
    // One pass of the tests (see the class comment).
    void renderContents() override;

    D3DXVECTOR3 bestOffset{0, 0, 0};
    float bestIntensity = 0;
    bool bAutoConfigure = true;
    bool bPauseAutoConfigure = false;
    std::int32_t framesDrawn = 0;

private:
    // Each false when the test was cut short (the screen is then finished).
    bool testTexelAlignment();
    bool testTextureFactor();
    bool testBrokenAlpha();
};
