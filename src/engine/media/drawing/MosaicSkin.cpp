/*
 * Lays out a grid of tile quads as one centred image and draws it tile by tile. buildVertices()
 * must run after the grid is filled in and before draw(), which only recolours the stored vertices
 * and picks the texture for each group of four.
 */
#include "engine/media/drawing/MosaicSkin.h"

#include "engine/media/drawing/Quad.h"
#include "engine/media/drawing/Renderable.h"

MosaicSkin::~MosaicSkin() = default;

void MosaicSkin::buildVertices() {
    width = 0;
    height = 0;
    for (int c = 0; c < columns; ++c)
        width += tiles[static_cast<std::size_t>(c)]->width;
    for (int r = 0; r < rows; ++r)
        height += tiles[static_cast<std::size_t>(r * columns)]->height;
    vertices.setSize(4 * tileCount);
    float y = height / 2;
    for (int r = 0; r < rows; ++r) {
        // Two columns 256 and 44 wide give a width of 300, so the tiles start at x -150 and 106.
        float x = -width / 2;
        float lastHeight = 0;
        for (int c = 0; c < columns; ++c) {
            int i = r * columns + c;
            const Quad* t = tiles[static_cast<std::size_t>(i)];
            float tw = t->width, th = t->height;
            const UVRect& uv = t->uvRect;
            Vertex* v = vertices.pVertexData + 4 * i;
            v[0].set(x, y, 0, 0xFFFFFFFFu, uv.u1, uv.v1);
            v[1].set(x + tw, y, 0, 0xFFFFFFFFu, uv.u2, uv.v1);
            v[2].set(x, y - th, 0, 0xFFFFFFFFu, uv.u1, uv.v2);
            v[3].set(x + tw, y - th, 0, 0xFFFFFFFFu, uv.u2, uv.v2);
            x += tw;
            // The row's last tile sets the step down, so the tiles of a row must share one height.
            lastHeight = th;
        }
        y -= lastHeight;
    }
    vertices.upload();
}

void MosaicSkin::draw(Renderable* renderable) {
    vertices.setColor(renderable->color, false);
    for (int i = 0; i < tileCount; ++i)
        if (onlyTile < 0 || onlyTile == i)
            vertices.draw(tiles[static_cast<std::size_t>(i)]->getTexture(), PRIMITIVE_TRIANGLESTRIP, 4 * i,
                          4);
}
