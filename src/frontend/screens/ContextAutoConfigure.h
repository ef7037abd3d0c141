#pragma once
// The graphics auto-configuration (placeholder until its tests are built):
// finishes at once.
#include "engine/core/Context.h"

class ContextAutoConfigure : public Context {
public:
    ContextAutoConfigure() { bDeleteWhenPopped = true; }
    const ClassInfo* getClassInfo() const override;
    void onEnter(bool) override { bFinished = true; }
};
