// Where a texture's clear texels are: a block a write covers whole is known
// exactly, one it covers in part can only gain a mark, so a texel that may
// show is never taken for clear.
#include "platform/d3d8/AlphaBlocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// SHOWN has the lowest alpha above zero and CLEAR has every colour bit set, so only a test of the
// alpha byte alone tells them apart.
constexpr std::uint32_t SHOWN = 0x01000000u, CLEAR = 0x00FFFFFFu; // alpha 1; alpha 0 with colour

// Right and bottom are exclusive, and the texels are packed without gaps, so the pitch passed on
// is the rectangle's width in texels: {4, 4, 7, 8} gives 12 texels at pitch 3.
void write(AlphaBlocks& blocks, RECT r, std::uint32_t texel) {
    std::vector<std::uint32_t> texels(static_cast<std::size_t>(r.right - r.left) * (r.bottom - r.top), texel);
    blocks.written(r, texels.data(), static_cast<UINT>(r.right - r.left));
}

// Compares edges, not areas: an empty result matches only as exactly {0, 0, 0, 0}.
bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

TEST(AlphaBlocks, FindsTheBlocksThatMayShowWithinARectangle) {
    struct Step {
        RECT write;
        std::uint32_t texel;
    };
    // Expected edges follow from 4x4 blocks cut to the query: texel (5, 6) marks 4 to 8 both ways,
    // which the query {5, 5, 7, 18} trims to {5, 5, 7, 8}.
    struct Case {
        const char* name;
        std::vector<Step> steps;
        RECT query, expected;
    } cases[] = {
        {"never written", {}, {0, 0, 18, 18}, {0, 0, 0, 0}},
        {"one texel shows its block, cut to the query",
         {{{5, 6, 6, 7}, SHOWN}},
         {2, 2, 18, 18},
         {4, 4, 8, 8}},
        {"the query cuts a block", {{{5, 6, 6, 7}, SHOWN}}, {5, 5, 7, 18}, {5, 5, 7, 8}},
        {"colour under alpha zero is clear", {{{0, 0, 18, 18}, CLEAR}}, {0, 0, 18, 18}, {0, 0, 0, 0}},
        {"two blocks apart span the rectangle between",
         {{{1, 1, 2, 2}, SHOWN}, {{13, 9, 14, 10}, SHOWN}},
         {0, 0, 18, 18},
         {0, 0, 16, 12}},
        {"a clear write over part of a block keeps its mark",
         {{{4, 4, 8, 8}, SHOWN}, {{4, 4, 7, 8}, CLEAR}},
         {0, 0, 18, 18},
         {4, 4, 8, 8}},
        {"a clear write over a whole block takes its mark",
         {{{4, 4, 8, 8}, SHOWN}, {{0, 0, 12, 12}, CLEAR}},
         {0, 0, 18, 18},
         {0, 0, 0, 0}},
        {"an edge block ends at the texture's edge",
         {{{16, 16, 18, 18}, SHOWN}, {{16, 16, 18, 18}, CLEAR}},
         {0, 0, 18, 18},
         {0, 0, 0, 0}},
        {"outside the query does not count", {{{12, 12, 13, 13}, SHOWN}}, {0, 0, 12, 12}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 18 is no multiple of 4, so the last row and column of blocks are only 2 texels deep,
        // from 16 to 18.
        AlphaBlocks blocks(18, 18);
        // Order matters: a later clear write acts on the marks earlier steps left.
        for (const Step& s : c.steps)
            write(blocks, s.write, s.texel);
        RECT got = blocks.visibleWithin(c.query);
        EXPECT_TRUE(got == c.expected) << got.left << "," << got.top << "," << got.right << "," << got.bottom;
    }
}
