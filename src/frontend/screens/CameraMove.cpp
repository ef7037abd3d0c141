/*
 * Advances one glide's progress by elapsed time; the camera counts the delay down itself and calls
 * tick only afterwards.
 */
#include "frontend/screens/CameraMove.h"

CameraMove::CameraMove(D3DXVECTOR3 destinationIn, int modeIn, double lengthIn, double delayIn)
    : destination(destinationIn), mode(modeIn), delay(delayIn), length(lengthIn) {}

CameraMove::~CameraMove() = default;

void CameraMove::tick(double, double dt) {
    double p = length > 0 ? progress + dt / length : 1.0;
    progress = p >= 1.0 ? 1.0f : static_cast<float>(p);
}
