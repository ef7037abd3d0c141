#pragma once
// Which blocks of a texture's texels may hold a texel whose alpha is not
// zero. Under source-alpha blending a fragment of alpha zero leaves its pixel
// as it was, so the parts of a sprite that are clear need not be drawn at
// all; a software rasteriser spends most of a frame shading them otherwise.
//
// One bit a block of BLOCK x BLOCK texels (half a kilobyte for 256 x 256).
// A write that covers a whole block says exactly what it holds; one that
// covers part of a block can only mark it, since the texels it leaves are
// not in memory. A bit that is set may therefore be stale, never one that is
// clear: a block not marked holds alpha zero throughout.
#include "platform/d3d8/D3D8Types.h"

#include <cstdint>
#include <vector>

class AlphaBlocks {
public:
    static constexpr UINT BLOCK = 4;

    AlphaBlocks(UINT width, UINT height);

    // The texels of r (rows of pitch texels, A8R8G8B8) were written.
    void written(const RECT& r, const std::uint32_t* texels, UINT pitch);
    // The smallest rectangle within r outside which every texel of r has
    // alpha zero; empty ({0, 0, 0, 0}) when all of r has. r must lie within
    // the texture.
    RECT visibleWithin(const RECT& r) const;

private:
    bool marked(UINT bx, UINT by) const {
        std::size_t i = static_cast<std::size_t>(by) * blocksW + bx;
        return (bits[i / 64] >> (i % 64)) & 1;
    }
    void set(UINT bx, UINT by, bool bMarked);

    UINT width, height;
    UINT blocksW, blocksH;
    std::vector<std::uint64_t> bits;
};
