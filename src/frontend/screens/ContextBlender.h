#pragma once
// A screen with the drifting menu camera (placeholder until it is built).
#include "engine/core/Context.h"

class ContextBlender : public Context {
public:
    ContextBlender() = default;
    const ClassInfo* getClassInfo() const override;
    static QelBase* create();
};
