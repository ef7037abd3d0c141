#pragma once
// The menu pointer: follows the pointer of the screen it is ticked in and,
// while the primary or secondary mouse button is held, runs through the
// frames of the texture "mousePointer" (frame 0 released, the last frame
// fully pressed, 0.125 s either way). Lives on the screen stack's pointer
// layer. The texture is not owned. Main thread only.
#include "engine/media/drawing/Renderable.h"

class Texture;

class MousePointer : public Renderable {
public:
    // Fatal when "mousePointer" is not registered.
    MousePointer();
    ~MousePointer() override;
    // Position and frame; the children are not ticked.
    void tick(double time, double dt) override;

    Texture* pTexture = nullptr; // not owned
    float pressFactor = 0;
};
