#pragma once
// A screen whose camera is a BlenderCamera (gliding moves, decaying shake,
// fractional positions). Registered as "ContextBlender" with a factory.
// Main thread only.
#include "engine/core/engine/Context.h"

class BlenderCamera;

class ContextBlender : public Context {
public:
    // The Context's own camera is replaced by a BlenderCamera.
    ContextBlender();
    ~ContextBlender() override;
    const ClassInfo* getClassInfo() const override;
    static QelBase* create();

    // The screen's camera as the BlenderCamera it is.
    BlenderCamera* getBlenderCamera() const;
};
