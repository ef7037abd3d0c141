/*
 * Tracks, with one bit for each block of 4 x 4 texels, where a texture may have something to draw.
 * written() updates the bits from texels just stored, and visibleWithin() later scans them to
 * shrink a rectangle to its marked blocks. The bits start clear, so visible texels go unnoticed
 * until they are reported through written().
 */
#include "platform/d3d8/AlphaBlocks.h"

#include <algorithm>

// Partial blocks at the edges count as whole: a width of 10 gives 3 blocks. Members initialise in
// declaration order, so blocksW and blocksH must stay declared before bits.
AlphaBlocks::AlphaBlocks(UINT width, UINT height)
    : width(width), height(height), blocksW((width + BLOCK - 1) / BLOCK),
      blocksH((height + BLOCK - 1) / BLOCK),
      bits((static_cast<std::size_t>(blocksW) * blocksH + 63) / 64, 0) {}

void AlphaBlocks::set(UINT bx, UINT by, bool bMarked) {
    std::size_t i = static_cast<std::size_t>(by) * blocksW + bx;
    std::uint64_t bit = std::uint64_t{1} << (i % 64);
    bits[i / 64] = bMarked ? bits[i / 64] | bit : bits[i / 64] & ~bit;
}

void AlphaBlocks::written(const RECT& r, const std::uint32_t* texels, UINT pitch) {
    if (r.left >= r.right || r.top >= r.bottom)
        return;
    const UINT left = static_cast<UINT>(r.left), top = static_cast<UINT>(r.top);
    const UINT right = static_cast<UINT>(r.right), bottom = static_cast<UINT>(r.bottom);
    for (UINT by = top / BLOCK; by * BLOCK < bottom; ++by)
        for (UINT bx = left / BLOCK; bx * BLOCK < right; ++bx) {
            // The block's share of the write: columns 2 to 7 split into 2..4 and 4..7, ends
            // exclusive.
            const UINT x0 = std::max(bx * BLOCK, left), x1 = std::min((bx + 1) * BLOCK, right);
            const UINT y0 = std::max(by * BLOCK, top), y1 = std::min((by + 1) * BLOCK, bottom);
            bool bAlpha = false;
            for (UINT y = y0; y < y1 && !bAlpha; ++y) {
                // texels points at r's top-left corner, so texture coordinates are rebased by top
                // and left.
                const std::uint32_t* row = texels + static_cast<std::size_t>(y - top) * pitch;
                for (UINT x = x0; x < x1 && !bAlpha; ++x)
                    bAlpha = (row[x - left] >> 24) != 0;
            }
            // A block the write covers whole (to the texture's edge) is known.
            const bool bWhole = x0 == bx * BLOCK && y0 == by * BLOCK &&
                                (x1 == (bx + 1) * BLOCK || x1 == width) &&
                                (y1 == (by + 1) * BLOCK || y1 == height);
            // A partly covered block whose new texels are all clear keeps its old bit, because its
            // other texels may be visible.
            if (bAlpha || bWhole)
                set(bx, by, bAlpha);
        }
}

RECT AlphaBlocks::visibleWithin(const RECT& r) const {
    RECT none{0, 0, 0, 0};
    if (r.left >= r.right || r.top >= r.bottom)
        return none;
    // r.right is exclusive: 8 gives last block 1, not 2.
    const UINT bx0 = static_cast<UINT>(r.left) / BLOCK, bx1 = (static_cast<UINT>(r.right) - 1) / BLOCK;
    const UINT by0 = static_cast<UINT>(r.top) / BLOCK, by1 = (static_cast<UINT>(r.bottom) - 1) / BLOCK;
    // left starts beyond the last block, so it stays above right when nothing is marked.
    UINT left = bx1 + 1, right = 0, top = by1 + 1, bottom = 0; // in blocks, right and bottom inclusive
    for (UINT by = by0; by <= by1; ++by)
        for (UINT bx = bx0; bx <= bx1; ++bx)
            if (marked(bx, by)) {
                left = std::min(left, bx);
                right = std::max(right, bx);
                top = std::min(top, by);
                bottom = std::max(bottom, by);
            }
    if (left > right)
        return none;
    // Blocks may stick out of r, so the result is cut back: for columns 2..7 with only block 1
    // marked it is 4..7.
    return RECT{std::max<LONG>(r.left, static_cast<LONG>(left * BLOCK)),
                std::max<LONG>(r.top, static_cast<LONG>(top * BLOCK)),
                std::min<LONG>(r.right, static_cast<LONG>((right + 1) * BLOCK)),
                std::min<LONG>(r.bottom, static_cast<LONG>((bottom + 1) * BLOCK))};
}
