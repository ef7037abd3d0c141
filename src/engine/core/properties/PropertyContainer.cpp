/*
 * Walks its children to serialise or describe them, and nested containers recurse through the same
 * virtual calls. No names or counts are written here, so the reading side must have the same
 * properties in the same order.
 */
#include "engine/core/properties/PropertyContainer.h"

#include "engine/core/net/Packet.h"
#include "engine/core/objects/ChildIterator.h"

QEL_REGISTER_CLASS(PropertyContainer, Property, nullptr)

PropertyContainer::PropertyContainer(const std::string& propertyName, std::int32_t propertyFlags)
    : Property(propertyName, propertyFlags) {}

void PropertyContainer::serialize(Packet& packet) {
    ChildIterator it(this, 0);
    for (it.advance(); !it.bDone; it.advance()) {
        auto* child = dynamic_cast<Property*>(it.current);
        if (!child)
            continue;
        // Packet flags play no part here: of the state machine's four fields, only state and
        // timeInState travel this way.
        if (child->flags & (PROPERTY_NOT_NETWORK | PROPERTY_NOT_LOCAL))
            continue;
        if ((child->flags & PROPERTY_ONLY_WRITING) && !packet.bWriting)
            continue;
        if ((child->flags & PROPERTY_ONLY_READING) && packet.bWriting)
            continue;
        child->serialize(packet);
    }
}

std::string PropertyContainer::toString() { return first ? "..." : "(empty)"; }

std::string PropertyContainer::describe() {
    std::string text = name + "(";
    bool bFirst = true;
    ChildIterator it(this, 0);
    for (it.advance(); !it.bDone; it.advance()) {
        auto* child = dynamic_cast<Property*>(it.current);
        if (!child)
            continue;
        if (!bFirst)
            text += ",";
        text += child->describe();
        // Cleared only once a property has been written, so skipped children leave no stray comma.
        bFirst = false;
    }
    return text + ")";
}
