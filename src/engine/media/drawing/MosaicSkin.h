#pragma once
// One image too large for a single texture, shown as a grid of quads on
// several tile textures. It reports Skin's class record. The tile quads
// belong to their tile textures, not to the mosaic. Built once by its texture.
#include "engine/media/drawing/Skin.h"

#include <cstdint>
#include <vector>

class Quad;

class MosaicSkin : public Skin {
public:
    MosaicSkin() = default;
    ~MosaicSkin() override;

    // Size from the first row and column of tiles, then four vertices per
    // tile (tile i at 4i .. 4i+3), uploaded.
    void buildVertices();
    // One draw per tile, each with its own texture: every tile, or only the
    // one drawOnly names.
    void draw(Renderable* renderable) override;
    // Draws only tile i of the grid from now on (every tile again for -1).
    void drawOnly(int i) { onlyTile = i; }

    std::int32_t columns = 0;
    std::int32_t rows = 0;
    std::int32_t tileCount = 0;
    std::vector<Quad*> tiles; // row-major, top row first; not owned

private:
    int onlyTile = -1;
};
