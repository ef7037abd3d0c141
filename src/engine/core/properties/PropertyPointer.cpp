/*
 * Moves an object pointer between its field and a packet or text. The resource manager translates
 * names to objects and back, and new values pass through set().
 */
#include "engine/core/properties/PropertyPointer.h"

#include "engine/core/config/ResourceManager.h"
#include "engine/core/engine/Qel.h"
#include "engine/core/net/Packet.h"
#include "engine/core/objects/Utilities.h"
#include "engine/core/properties/PropertyUColor.h"

#include <cstdint>

QEL_REGISTER_CLASS(PropertyPointer, Property, nullptr)

namespace {

// Null without an engine object or its manager; the callers then go on without resource names.
ResourceManager* resources() { return qel ? qel->pResourceManager : nullptr; }

} // namespace

PropertyPointer::PropertyPointer(const std::string& propertyName, std::int32_t propertyFlags, QelBase** field,
                                 const ClassInfo* expectedType)
    : Property(propertyName, propertyFlags), value(field), type(expectedType) {}

// The packet works on the field itself. set() follows on writing as well as reading, so an
// override of it sees the pointer in both directions.
void PropertyPointer::serialize(Packet& packet) {
    // The raw form needs both the packet's flag and the property's own; with either missing, the
    // pointer goes by name or id.
    if ((packet.flags & PACKET_LOCAL) && (flags & PROPERTY_RAW_POINTER))
        packet.doRawPointer(*value);
    else if (flags & PROPERTY_RESOURCE)
        packet.doResourcePointer2(*value);
    else
        packet.doPointer2(*value);
    set(*value);
}

std::string PropertyPointer::toString() {
    QelBase* target = *value;
    if (ResourceManager* r = resources()) {
        std::string resourceName = r->getName(target);
        if (!resourceName.empty())
            return resourceName;
    }
    // An address does not read back: fromString() ignores a nonzero number that names no resource.
    if (target)
        return format("%08lx", static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(target)));
    return "NULL";
}

void PropertyPointer::fromString(const std::string& text) {
    if (ResourceManager* r = resources()) {
        if (QelBase* resource = r->find(text, false)) {
            set(resource);
            return;
        }
    }
    // Only null may come from text that names no resource: an address typed
    // or received as text would let it point anywhere.
    if (text == "NULL") {
        set(nullptr);
        return;
    }
    // "0" and "00000000" both clear the pointer; text without a number leaves it as it was.
    std::uint32_t number = 0;
    if (PropertyUColor::scanHex(text, number) && number == 0)
        set(nullptr);
}

std::string PropertyPointer::describe() {
    QelBase* target = *value;
    if (!target)
        return "NULL";
    const ClassInfo* record = target->getClassInfo();
    return format("%s%d", record ? record->getName().c_str() : "", static_cast<int>(target->objectUID));
}

void PropertyPointer::set(QelBase* target) { *value = target; }
