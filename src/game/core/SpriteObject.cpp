/*
 * Draws a sprite's current frame and then steps the animation along the surfaces' pNext links.
 * Drawing and the on-screen tests share screenX and screenY, which subtract the camera, while
 * collides works on the raw x and y of both objects.
 */
#include "game/core/SpriteObject.h"

#include "game/core/GlobalGame.h"
#include "game/core/Surface.h"

#include <cmath>

namespace {

// The game camera; none without a game global (tools, tests of lone objects).
double cameraX() { return global ? static_cast<GlobalGame*>(global)->cameraX : 0.0; }
double cameraY() { return global ? static_cast<GlobalGame*>(global)->cameraY : 0.0; }

// One edge of the image lies on the screen's span 0..extent-1.
bool reachesInto(double start, int size, int extent) {
    // With size 32 and extent 640, starts from -32 to just under 640 pass; at -32 the end is
    // exactly 0 and still counts.
    double end = start + size;
    return (start >= 0 && start < extent) || (end >= 0 && end < extent);
}

} // namespace

SpriteObject::SpriteObject(double x, double y, Surface* surface) : pSurface(surface), x(x), y(y) {}

SpriteObject::~SpriteObject() = default;

double SpriteObject::screenX() const { return bScreenFixed ? x : x - cameraX(); }
double SpriteObject::screenY() const { return bScreenFixed ? y : y - cameraY(); }

void SpriteObject::update() {
    if (!pSurface || bHidden)
        return;
    if (isOnScreenX() && isOnScreenY())
        pSurface->draw(std::trunc(screenX()), std::trunc(screenY()));
    // Counts off screen too, so the animation keeps its time there; a hidden sprite or one without
    // a surface stands still.
    ++frameCounter;
    if (frameCounter >= pSurface->frameDuration) {
        frameCounter = 0;
        if (pSurface->pNext)
            pSurface = pSurface->pNext;
        else
            bDead = true;
    }
}

bool SpriteObject::isOnScreenX() const {
    if (!pSurface)
        return false;
    return reachesInto(screenX() - pSurface->anchorX, pSurface->width, FIELD_WIDTH);
}

bool SpriteObject::isOnScreenY() const {
    if (!pSurface)
        return false;
    return reachesInto(screenY() - pSurface->anchorY, pSurface->height, FIELD_HEIGHT);
}

bool SpriteObject::collides(const SpriteObject& other) const {
    if (!pSurface || !other.pSurface)
        return false;
    double cx1, cy1, r1, cx2, cy2, r2;
    pSurface->bounds(x, y, cx1, cy1, r1);
    other.pSurface->bounds(other.x, other.y, cx2, cy2, r2);
    // Compares the circles' bounding squares first, which rejects distant pairs cheaply.
    if (cx1 + r1 < cx2 - r2 || cy2 - r2 > cy1 + r1 || cx2 + r2 < cx1 - r1 || cy2 + r2 < cy1 - r1)
        return false;
    double dx = cx1 - cx2;
    double dy = cy1 - cy2;
    double reach = r1 + r2;
    // Squares avoid a root: radii 10 and 6 with dx = 16 and dy = 0 give 256 < 256, so no hit.
    return dx * dx + dy * dy < reach * reach;
}
