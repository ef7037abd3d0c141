#pragma once
// The game's own mouse pointer (placeholder until the pointer is drawn).
#include "engine/media/Renderable.h"

class MousePointer : public Renderable {
public:
    MousePointer() = default;
};
