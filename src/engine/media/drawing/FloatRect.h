#pragma once
// Two opposite corners of a rectangle in world units, in any order.
#include "engine/core/objects/UColor.h"

struct FloatRect {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;

    // Fills the rectangle with one colour under the current camera, with the
    // world transform reset to the identity. Makes and frees a temporary
    // vertex buffer on every call.
    void fill(UColor colour) const;
};
