#pragma once
// The full-screen transition overlay (placeholder until it is drawn): users
// write value and target directly.
#include "engine/media/Renderable.h"

class TransitionOverlay : public Renderable {
public:
    TransitionOverlay() = default;
    float value = 0;
    float target = 0;
};
