#pragma once
// The shared menu background (placeholder until the starfield is drawn).
#include "frontend/screens/ContextBlender.h"

class ContextBackground : public ContextBlender {
public:
    ContextBackground() = default;
};
