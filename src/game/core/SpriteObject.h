#pragma once
// A game object at a position in game pixels (x right, y down, from the
// field's top-left corner) that shows one frame of a sprite animation,
// relative to the game camera unless it is fixed to the screen. Each update
// draws the frame when it reaches into the screen and moves the animation
// on: after the frame's duration the next frame takes over; a frame with no
// successor ends a one-shot animation and the object marks itself dead (it
// was still drawn in that update). The surfaces belong to the game's
// resource holder; the object only points at them. Main thread only.
#include "game/core/GameObject.h"

class Surface;

class SpriteObject : public GameObject {
public:
    SpriteObject(double x, double y, Surface* surface);
    ~SpriteObject() override;
    // Draws and animates; nothing without a surface or while hidden.
    // Subclasses call it after moving, so the frame shows the new place.
    void update() override;

    // Whether the image reaches into the screen across (X) and down (Y):
    // its left (top) edge or its right (bottom) edge lies on the screen. An
    // image covering the whole screen edge to edge counts as off it. False
    // without a surface.
    bool isOnScreenX() const;
    bool isOnScreenY() const;
    // The frames' collision circles overlap strictly (touching is not a
    // hit). False when either has no surface; the hidden flag, the deletion
    // mark and the camera play no part.
    bool collides(const SpriteObject& other) const;

    Surface* pSurface = nullptr; // not owned
    double x = 0;
    double y = 0;
    bool bHidden = false;
    bool bScreenFixed = false;
    int frameCounter = 0;

private:
    // The sprite's anchor in screen pixels.
    double screenX() const;
    double screenY() const;
};
