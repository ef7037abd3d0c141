#pragma once
// A nine-slice frame: a rectangle of any size cut from one frame (a Quad
// skin) of a texture. The four corners keep their pixel size, the edges
// stretch along their length and the middle stretches both ways; one
// texture pixel is one unit at scale 1. The 24 vertices form three rows of
// eight, each row one triangle strip of six triangles (top row 0-7, middle
// 8-15, bottom 16-23); a frame without top and bottom borders draws only the
// middle row.
//
// The source quad belongs to its texture, which must outlive the frame. The
// insets start at 0 and the vertices are built at construction, so a frame
// draws the whole source frame until its owner sets borders and a size.
// Hit testing is the skin's: the centred width x height rectangle. Main
// thread only; needs the graphics service for its vertex buffer.
#include "engine/media/drawing/Skin.h"

#include <string>

class Quad;
class Texture;

class SkinFrame : public Skin {
public:
    // The source must be a quad of a texture (fatal otherwise).
    explicit SkinFrame(Quad* source);
    ~SkinFrame() override;

    // Gives every vertex the renderable's colour (uploaded only when it
    // changed) and draws the rows with the source's texture.
    void draw(Renderable* renderable) override;
    // The source frame's pixel size.
    virtual void setSizeFromTexture();

    // Insets in texture pixels, in the order left, top, bottom, right; then
    // the source frame's size.
    void setBorders(int left, int top, int bottom, int right);
    // The width is used as given; a height of 0 or less means the source
    // frame's height. Rebuilds and uploads the vertices.
    void setSize(float w, float h);

    // Where a texture is bound to a widget: fatal, naming the texture by its
    // resource name, unless it has at least count frames and the first count
    // are plain quads (a tiled texture's mosaic frames cannot be cut).
    static void requireQuadFrames(const Texture* texture, int count, const char* function);
    // The resource under name, which must be a texture with at least count
    // quad frames (fatal otherwise, also when it is missing).
    static Texture* findFramedTexture(const std::string& name, int count, const char* function);
    // The resource under name, which must be a plain quad skin.
    static Quad* findQuadSkin(const std::string& name, const char* function);

    Quad* pSource = nullptr; // not owned
    float innerLeftU = 0;
    float innerTopV = 0;
    float innerRightU = 0;
    float innerBottomV = 0;
    int insetLeft = 0;
    int insetTop = 0;
    int insetBottom = 0;
    int insetRight = 0;

private:
    float sourceHeight() const;
};
