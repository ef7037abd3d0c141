#pragma once
// One frame of a sprite: one skin of a loaded texture with its size in
// pixels, the anchor point that lies at a sprite's position, how many updates
// it is shown, a collision scale and the frame that follows it in an
// animation (itself by default; null ends a one-shot animation).
//
// The skin belongs to its texture, which outlives every surface; making a
// surface moves that skin's origin to its top-left corner, so the surface
// can place the image by its corner. Surfaces are made once when the game
// binds its resources and are shared by every sprite that shows them.
// Main thread only.
#include "engine/core/objects/QelBase.h"
#include "engine/media/drawing/Renderable.h"

class Skin;
class Texture;

// The play field in game pixels; game positions are y-down from its
// top-left corner, the engine's are y-up from its centre.
constexpr int FIELD_WIDTH = 640;
constexpr int FIELD_HEIGHT = 480;

class Surface : public QelBase {
public:
    // Skin skinIndex of the texture; an index outside its skins is fatal.
    Surface(Texture* texture, int skinIndex);
    // The same from a skin the caller already holds (a texture's skin).
    explicit Surface(Skin* skin);
    ~Surface() override;

    // Anchor by numeric-keypad code, y downward: 7 and 0 top-left, 8 top
    // middle, 9 top-right, 4 5 6 the middle row, 1 2 3 the bottom row; any
    // other code changes nothing.
    void setAnchor(int type);
    // The collision circle of the frame with its anchor at (x, y).
    void bounds(double x, double y, double& cx, double& cy, double& r) const;
    // Draws the frame with its anchor at (x, y) in screen pixels (callers
    // subtract the camera where they want one), unscaled and unrotated.
    void draw(double x, double y);
    // The same at each of count anchor points, for copies that do not
    // overlap (the sky repeated across the field). A mosaic is drawn tile by
    // tile, each tile at every point in turn: the drawing layer then sends a
    // tile texture's copies one after another, which the software rasteriser
    // keeps as one state (about 30 KB of each frame's work) instead of one
    // per copy. The pixels are those of the plain draws, as no two copies
    // share one.
    void drawEach(const double (*points)[2], int count);

    Surface* pNext = this;
    int width = 0;
    int height = 0;
    int anchorX = 0;
    int anchorY = 0;
    int frameDuration = 1;
    double collisionScale = 1.0;
    Renderable drawable;
};
