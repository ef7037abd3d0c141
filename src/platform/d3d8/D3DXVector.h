#pragma once
// The three-float vector of positions and the pointer: x, y, z in that order,
// 12 bytes, no padding.

struct D3DXVECTOR3 {
    float x = 0;
    float y = 0;
    float z = 0;
};

static_assert(sizeof(D3DXVECTOR3) == 12, "D3DXVECTOR3 is three packed floats");
