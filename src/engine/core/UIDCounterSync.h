#pragma once
// An engine object whose serialisation carries the current role's id counter
// (NetRole::nextObjectUID, as an unsigned property), so that a joining side
// hands out the same network ids. Registered only under its hash name; made
// by its registry factory. Its property needs a current role.
#include "engine/core/QelBase.h"

class UIDCounterSync : public QelBase {
public:
    const ClassInfo* getClassInfo() const override;
};
