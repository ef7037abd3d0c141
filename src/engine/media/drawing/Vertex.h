#pragma once
// The one vertex record the engine draws with: position, diffuse colour and
// one pair of texture coordinates, 24 bytes in this order, matching the
// vertex format D3DFVF_QELVERTEX.
#include "engine/core/objects/UColor.h"
#include "platform/d3d8/D3D8Types.h"

#include <cstddef>

constexpr DWORD D3DFVF_QELVERTEX = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct Vertex {
    float x = 0, y = 0, z = 0;
    UColor color;
    float u = 0, v = 0;

    // Sets all six values at once.
    void set(float px, float py, float pz, UColor c, float pu, float pv);
};

static_assert(D3DFVF_QELVERTEX == 0x142, "position, diffuse colour, one texture set");
static_assert(sizeof(Vertex) == 24, "the vertex stride is 24 bytes");
static_assert(offsetof(Vertex, color) == 12 && offsetof(Vertex, u) == 16, "the layout the vertex format names");
