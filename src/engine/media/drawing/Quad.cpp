/*
 * Holds a textured rectangle centred on (0, 0) as a strip of four vertices. Texture coordinates
 * come from uvRect, or from the vertex positions when tiling, and setSize() writes them into the
 * vertices. Code that changes the texture, uvRect, tiling or offset must therefore call it again,
 * directly or through the setters that end in it.
 */
#include "engine/media/drawing/Quad.h"

#include "engine/core/storage/ErrorManager.h"
#include "engine/media/drawing/Renderable.h"
#include "engine/media/drawing/Texture.h"

#include <cmath>
#include <cstring>

QEL_REGISTER_CLASS(Quad, Skin, classFactory<Quad>)

Quad::Quad() { vertices.setSize(4); }

// The base is built fresh, so the fields are copied by hand, and a new field must be added here.
Quad::Quad(const Quad& other) : Skin() {
    origin = other.origin;
    width = other.width;
    height = other.height;
    bTile = other.bTile;
    tileOffset = other.tileOffset;
    pTexture = other.pTexture;
    uvRect = other.uvRect;
    pixelRect = other.pixelRect;
    vertices.setSize(other.vertices.vertices);
    if (vertices.vertices > 0) {
        std::memcpy(vertices.pVertexData, other.vertices.pVertexData,
                    static_cast<std::size_t>(vertices.vertices) * sizeof(Vertex));
        vertices.upload();
    }
}

Quad::~Quad() = default;

QelBase* Quad::create() { return new Quad(); }

void Quad::setSize(float w, float h) {
    width = w;
    height = h;
    const float xs[4] = {-w / 2, w / 2, -w / 2, w / 2};
    const float ys[4] = {h / 2, h / 2, -h / 2, -h / 2};
    const float us[4] = {uvRect.u1, uvRect.u2, uvRect.u1, uvRect.u2};
    const float vs[4] = {uvRect.v1, uvRect.v1, uvRect.v2, uvRect.v2};
    for (int i = 0; i < 4; ++i) {
        float u = us[i], v = vs[i];
        if (bTile && pTexture) {
            // With no offset, a quad 512 wide on a texture 256 wide runs u from -1 to 1, which is
            // two repeats.
            u = (xs[i] - tileOffset.x) / static_cast<float>(pTexture->width);
            // y is negated because it grows upward while v grows downward.
            v = (-ys[i] - tileOffset.y) / static_cast<float>(pTexture->height);
        }
        vertices.pVertexData[i].set(xs[i], ys[i], 0, 0xFFFFFFFFu, u, v);
    }
    vertices.upload();
}

void Quad::setSizeFromTexture() {
    QEL_ASSERT(pTexture, "Quad::setSizeFromTexture");
    setSize((uvRect.u2 - uvRect.u1) * static_cast<float>(pTexture->width),
            std::fabs(uvRect.v1 - uvRect.v2) * static_cast<float>(pTexture->height));
}

void Quad::setPixelRect(PixelRect r) {
    QEL_ASSERT(pTexture, "Quad::setPixelRect");
    pixelRect = r;
    float w = static_cast<float>(pTexture->width);
    float h = static_cast<float>(pTexture->height);
    // Pixels 64 to 128 of a texture 256 wide give u 0.25 to 0.5, which setSizeFromTexture() turns
    // back into a width of 64.
    uvRect = {static_cast<float>(r.left) / w, static_cast<float>(r.top) / h, static_cast<float>(r.right) / w,
              static_cast<float>(r.bottom) / h};
    setSizeFromTexture();
}

void Quad::draw(Renderable* renderable) {
    vertices.setColor(renderable->color, false);
    vertices.draw(pTexture, PRIMITIVE_TRIANGLESTRIP, 0, -1);
}
