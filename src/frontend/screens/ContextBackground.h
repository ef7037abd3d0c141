#pragma once
// The shared menu background: a starfield behind every menu screen, whose
// camera drifts toward the mouse pointer at a speed proportional to the
// pointer's distance from the screen centre (50 units a second at the edge
// of a 640-wide screen). The drift is kept within one starfield tile of the
// origin by whole tiles, which shows the same picture and keeps the
// position's precision however long the drift goes on.
//
// Owned by the global object and never on the screen stack: it is ticked and
// drawn only as the pre-context of the active menu screen, so it stands
// still while no menu is up and its drift carries over from one menu to the
// next. Reports the "ContextBlender" record. Main thread only.
#include "frontend/screens/ContextBlender.h"

class ContextBackground : public ContextBlender {
public:
    // A starfield as the one child (fatal when "starfield:0" is missing).
    ContextBackground();
    ~ContextBackground() override;

    // The starfield, then the drift of the camera's base position.
    void tickContents(double time, double dt) override;
};
