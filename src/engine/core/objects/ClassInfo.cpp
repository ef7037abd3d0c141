/*
 * Builds class records and answers ancestry questions. The constructor pushes each record onto the
 * front of the registry's list, and turning a self-parent into null is what lets the isKindOf walk
 * end at a root.
 */
#include "engine/core/objects/ClassInfo.h"

#include "engine/core/objects/ClassRegistry.h"

#include <utility>

ClassInfo::ClassInfo(std::string name, std::uint32_t hash, Factory factory, ClassInfo* parent)
    : name(std::move(name)), hash(hash), index(-1), factory(factory), parent(parent == this ? nullptr : parent) {
    ClassRegistry* registry = ClassRegistry::instance();
    next = registry->head;
    registry->head = this;
}

ClassInfo::~ClassInfo() = default;

std::string ClassInfo::getName() const { return name; }

bool ClassInfo::isKindOf(const ClassInfo* base) const {
    for (const ClassInfo* record = this; record; record = record->parent)
        if (record == base)
            return true;
    return false;
}
