#pragma once
// The full-screen transition: a black square turned by 135 degrees that
// covers the whole view at value 1 and slides off past the lower right
// corner as value falls to 0, with a soft edge on its upper-left side above
// the lowest detail level. value runs toward target at 0.5 per second;
// users write both directly (a scene start sets value 1 and target 0).
// Invisible while value is 0. Lives on the screen stack's overlay layer and
// is never culled. Main thread only.
#include "engine/media/drawing/Renderable.h"

class TransitionOverlay : public Renderable {
public:
    TransitionOverlay();
    ~TransitionOverlay() override;
    // value toward target; the children are not ticked.
    void tick(double time, double dt) override;
    void render() override;

    float value = 0;
    float target = 0;
};
