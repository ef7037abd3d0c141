#pragma once
// A textured rectangle: four vertices drawn as one triangle strip, with the
// UV rectangle of the texture it shows, or, with bTile, texture coordinates
// that follow the vertex positions at one texel per unit so the texture
// repeats. The texture is not owned. Every skin a texture makes is a Quad.
//
// Copying makes an independent quad: the same texture, size, UVs and anchor
// with a vertex buffer of its own; tree links, listener and network id are
// not copied. Main thread only.
#include "engine/media/drawing/PixelRect.h"
#include "engine/media/drawing/Skin.h"

#include <cstdint>

class Texture;

struct UVRect {
    float u1 = 0, v1 = 0, u2 = 1, v2 = 1;
};

class Quad : public Skin {
public:
    Quad();
    Quad(const Quad& other);
    Quad& operator=(const Quad&) = delete;
    ~Quad() override;
    const ClassInfo* getClassInfo() const override;
    static QelBase* create();

    // setColor with the renderable's colour, then the whole strip with the
    // quad's texture.
    void draw(Renderable* renderable) override;
    // setSize((u2 - u1) x texture width, |v1 - v2| x texture height) in the
    // texture's logical size. Needs a texture.
    virtual void setSizeFromTexture();

    // Stores the size and writes and uploads the four vertices.
    void setSize(float w, float h);
    // UVs from pixel coordinates of the texture's logical size, then
    // setSizeFromTexture. Needs a texture.
    void setPixelRect(PixelRect r);
    Texture* getTexture() const { return pTexture; }

    std::uint8_t bTile = 0;
    D3DXVECTOR3 tileOffset{0, 0, 0};
    Texture* pTexture = nullptr; // not owned
    UVRect uvRect;
    PixelRect pixelRect;
};
