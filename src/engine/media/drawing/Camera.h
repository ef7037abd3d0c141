#pragma once
// The camera of a screen: an eye point, a target point and a roll angle. Once
// per tick it snaps eye and target to whole units plus the device's texel
// alignment (so texels meet pixels), and on render it sets the view
// transform. With the fixed projection and the default eye distance of 320
// units, one world unit at the target's depth is one logical pixel, y up.
//
// Logical screen coordinates run from 0 at the left to logicalWidth at the
// right and from 0 at the bottom to logicalHeight at the top (the pointer's
// coordinates). The conversions use position and target as they stand, not
// the snapped values. Owned by its Context. Main thread only.
#include "engine/core/objects/QelBase.h"
#include "platform/d3d8/D3DXVector.h"

class Camera : public QelBase {
public:
    Camera();
    ~Camera() override;
    const ClassInfo* getClassInfo() const override;
    static QelBase* create();

    // Recomputes alignedEye and alignedTarget from position and target.
    void tick(double time, double dt) override;
    // Sets the device's view transform from the aligned values and roll.
    void render() override;
    // Run by the screen after its contents' tick; empty here.
    virtual void update(double time, double dt);

    // The world point under the logical screen point (x, y) at depth p.z.
    D3DXVECTOR3 screenToWorld(D3DXVECTOR3 p);
    // The logical screen position of a world point; the exact inverse of
    // screenToWorld at the same depth.
    D3DXVECTOR3 worldToScreen(D3DXVECTOR3 p);
    // The up vector the view uses: (sin roll, cos roll, 0).
    D3DXVECTOR3 upVector() const;

    D3DXVECTOR3 position{0, 0, 0};
    D3DXVECTOR3 target{0, 0, 0};
    D3DXVECTOR3 alignedEye{0, 0, 0};
    D3DXVECTOR3 alignedTarget{0, 0, 0};
    float roll = 0;
};
