#pragma once
// An engine object whose serialisation carries the current role's id counter
// (NetRole::nextObjectUID, as the int property "THEROLE->nextObjectUID"),
// so that a joining side hands out the same network ids. Registered only
// under its hash name; made by its registry factory. Building its properties
// needs a current role (fatal without one).
#include "engine/core/objects/QelBase.h"

class UIDCounterSync : public QelBase {
public:
    const ClassInfo* getClassInfo() const override;
    // The engine object's own properties, then the role's id counter.
    void registerProperties(PropertyContainer* container) override;
};
