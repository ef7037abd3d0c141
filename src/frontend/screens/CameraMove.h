#pragma once
// One queued glide of a BlenderCamera, appended as a child of the camera:
// after its start delay has run down, its tick advances its progress from 0
// to 1 over its length, and the camera eases from where the moves before it
// leave it toward the destination by the easing mode (vectorInterpolate).
// The camera deletes a move once the move after it has completed; the last
// move stays and holds the camera at its destination. Main thread only.
#include "engine/core/objects/QelBase.h"
#include "platform/d3d8/D3DXVector.h"

class CameraMove : public QelBase {
public:
    // A length of 0 or less completes the move on its first tick.
    CameraMove(D3DXVECTOR3 destination, int mode, double length, double delay);
    ~CameraMove() override;

    // Progress += dt / length, held to 1.
    void tick(double time, double dt) override;

    D3DXVECTOR3 destination{0, 0, 0};
    int mode = 0;
    float progress = 0;
    double delay = 0;
    double length = 0;
};
