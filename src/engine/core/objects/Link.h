#pragma once
// A list element that points at an engine object without owning it, and a
// head that owns nothing: the engine's list of all live objects is a Link
// head, and every engine object holds one Link element in it. Destroying a
// Link head leaves its elements alive, just detached; destroying a Link
// element takes it out of its list.
#include "engine/core/objects/BasicLink.h"

class QelBase;

class Link : public BasicLink {
public:
    Link() = default;
    explicit Link(QelBase* target) : target(target) {}
    ~Link() override;

    QelBase* target = nullptr;
};
