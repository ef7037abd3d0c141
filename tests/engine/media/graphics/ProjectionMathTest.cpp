// The matrix helpers behind the projection, the camera and the renderables'
// transforms: row vectors, left factor first, depth from 0 to 1.
#include "engine/media/graphics/QelGraphics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

D3DXVECTOR3 apply(const D3DXMATRIX& m, D3DXVECTOR3 p) {
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &p, &m);
    return out;
}

TEST(ProjectionMath, DefaultCameraAndProjectionMakeOneUnitOneLogicalPixel) {
    D3DXMATRIX view, projection;
    D3DXVECTOR3 eye{0, 0, -320}, at{0, 0, 0}, up{0, 1, 0};
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveLH(&projection, 2.0f, 1.5f, 1.0f, 1048576.0f);
    D3DXMATRIX both = view * projection;
    struct Case {
        D3DXVECTOR3 world;
        float ndcX, ndcY;
    } cases[] = {{{0, 0, 0}, 0, 0}, {{-320, 240, 0}, -1, 1}, {{320, -240, 0}, 1, -1}, {{160, 120, 0}, 0.5f, 0.5f},
                 {{320, 240, 320}, 0.5f, 0.5f}}; // twice as far appears half as large
    for (const Case& c : cases) {
        D3DXVECTOR3 p = apply(both, c.world);
        EXPECT_NEAR(p.x, c.ndcX, 1e-5f);
        EXPECT_NEAR(p.y, c.ndcY, 1e-5f);
        EXPECT_GT(p.z, 0.0f);
        EXPECT_LT(p.z, 1.0f);
    }
    // Depth: 0 at the near plane, 1 at the far plane.
    EXPECT_NEAR(apply(projection, {0, 0, 1}).z, 0.0f, 1e-6f);
    EXPECT_NEAR(apply(projection, {0, 0, 1048576.0f}).z, 1.0f, 1e-4f);
}

TEST(ProjectionMath, RollPitchYawApplyInThatOrderAndProductsApplyLeftFirst) {
    const float quarter = 1.57079632679f;
    D3DXMATRIX r;
    // Roll a quarter turn about z takes x to y; then yaw a quarter turn about y
    // leaves y alone.
    D3DXMatrixRotationYawPitchRoll(&r, quarter, 0, quarter);
    D3DXVECTOR3 p = apply(r, {1, 0, 0});
    EXPECT_NEAR(p.x, 0, 1e-6f);
    EXPECT_NEAR(p.y, 1, 1e-6f);
    EXPECT_NEAR(p.z, 0, 1e-6f);
    // Scale then translate: the translation is not scaled.
    D3DXMATRIX s, t;
    D3DXMatrixScaling(&s, 2, 3, 4);
    D3DXMatrixTranslation(&t, 10, 20, 30);
    p = apply(s * t, {1, 1, 1});
    EXPECT_FLOAT_EQ(p.x, 12);
    EXPECT_FLOAT_EQ(p.y, 23);
    EXPECT_FLOAT_EQ(p.z, 34);
    EXPECT_FLOAT_EQ((s * t)._41, 10);
}

TEST(ProjectionMath, InverseUndoesATransformAndRefusesASingularOne) {
    D3DXMATRIX r, t, m, inv;
    D3DXMatrixRotationYawPitchRoll(&r, 0.3f, -0.7f, 1.1f);
    D3DXMatrixTranslation(&t, 5, -6, 7);
    m = r * t;
    ASSERT_NE(D3DXMatrixInverse(&inv, nullptr, &m), nullptr);
    D3DXVECTOR3 p = apply(m * inv, {3, -2, 9});
    EXPECT_NEAR(p.x, 3, 1e-4f);
    EXPECT_NEAR(p.y, -2, 1e-4f);
    EXPECT_NEAR(p.z, 9, 1e-4f);
    D3DXMATRIX flat;
    D3DXMatrixScaling(&flat, 1, 0, 1);
    D3DXMATRIX untouched;
    D3DXMatrixIdentity(&untouched);
    float det = 1;
    EXPECT_EQ(D3DXMatrixInverse(&untouched, &det, &flat), nullptr);
    EXPECT_EQ(det, 0.0f);
    EXPECT_TRUE(D3DXMatrixIsIdentity(&untouched));
}

} // namespace
