/*
 * Sets the device's view and converts points between screen and world. tick() derives the snapped
 * eye and target that render() uses, so a change to position or target shows only after the next
 * tick, while a change to roll shows at the next render.
 */
#include "engine/media/drawing/Camera.h"

#include "engine/core/engine/Qel.h"
#include "engine/media/graphics/QelGraphics.h"
#include "platform/d3d8/D3DXMath.h"

#include <cmath>

QEL_REGISTER_CLASS(Camera, QelBase, classFactory<Camera>)

namespace {

// The logical screen and the device's snapping offsets; the defaults stand
// in while there is no graphics service (tools, unit tests).
float logicalWidth() { return qel && qel->pQelGraphics ? static_cast<float>(qel->pQelGraphics->logicalWidth) : 640.0f; }
float aspect() { return qel && qel->pQelGraphics ? qel->pQelGraphics->aspect : 0.75f; }
D3DXVECTOR3 texelAlignment() {
    return qel && qel->pQelGraphics ? qel->pQelGraphics->texelAlignment : D3DXVECTOR3{0.5f, -0.5f, 0.0f};
}

// The cast cuts toward zero: with offset 0.5, 3.7 becomes 3.5 and -3.7 becomes -2.5.
float snap(float value, float offset) { return static_cast<float>(static_cast<int>(value)) + offset; }

} // namespace

Camera::Camera() {
    // Half the screen width as eye distance makes the scale s in the conversions 1 at depth 0.
    position = {0, 0, -0.5f * logicalWidth()};
    target = {0, 0, 0};
    roll = 0;
    Camera::tick(0.0, 0.0);
}

Camera::~Camera() = default;

QelBase* Camera::create() { return new Camera(); }

void Camera::tick(double, double) {
    D3DXVECTOR3 a = texelAlignment();
    alignedEye = {snap(position.x, a.x), snap(position.y, a.y), position.z};
    alignedTarget = {snap(target.x, a.x), snap(target.y, a.y), target.z};
}

D3DXVECTOR3 Camera::upVector() const { return {std::sin(roll), std::cos(roll), 0.0f}; }

void Camera::render() {
    if (!qel || !qel->pQelGraphics || !qel->pQelGraphics->dxDevice)
        return;
    D3DXVECTOR3 up = upVector();
    D3DXMATRIX view;
    D3DXMatrixLookAtLH(&view, &alignedEye, &alignedTarget, &up);
    qel->pQelGraphics->dxDevice->SetTransform(D3DTS_VIEW, &view);
}

void Camera::update(double, double) {}

D3DXVECTOR3 Camera::screenToWorld(D3DXVECTOR3 p) {
    float w = logicalWidth();
    float a = aspect();
    float d = target.z - position.z;
    // s is world units per logical pixel at p.z. With width 640, aspect 0.75, the eye at z -320
    // and the target at the origin, screen (320, 240) at depth 0 gives s = 1 and world (0, 0).
    float s = (p.z - position.z) / (w / 2.0f);
    return {p.x * s + target.x - d, p.y * s + target.y - d * a, p.z};
}

D3DXVECTOR3 Camera::worldToScreen(D3DXVECTOR3 p) {
    float w = logicalWidth();
    float a = aspect();
    float d = target.z - position.z;
    // p.z must differ from position.z, because s is a divisor here.
    float s = (p.z - position.z) / (w / 2.0f);
    return {(p.x - (target.x - d)) / s, (p.y - (target.y - d * a)) / s, p.z};
}
