/*
 * Replaces the camera that Context made with a BlenderCamera, and the unchecked cast in
 * getBlenderCamera relies on pCamera still holding that type.
 */
#include "frontend/screens/ContextBlender.h"

#include "frontend/screens/BlenderCamera.h"

QEL_REGISTER_CLASS(ContextBlender, Context, classFactory<ContextBlender>)

ContextBlender::ContextBlender() {
    delete pCamera;
    pCamera = new BlenderCamera();
}

ContextBlender::~ContextBlender() = default;

QelBase* ContextBlender::create() { return new ContextBlender(); }

BlenderCamera* ContextBlender::getBlenderCamera() const { return static_cast<BlenderCamera*>(pCamera); }
