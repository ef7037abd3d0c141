/*
 * Moves one 32-bit integer between the field it points at and a packet or text.
 */
#include "engine/core/properties/PropertyInt.h"

#include "engine/core/net/Packet.h"
#include "engine/core/objects/Utilities.h"

#include <cstdlib>
#include <limits>

QEL_REGISTER_CLASS(PropertyInt, Property, nullptr)

PropertyInt::PropertyInt(const std::string& propertyName, std::int32_t propertyFlags, std::int32_t* field)
    : Property(propertyName, propertyFlags), value(field) {}

void PropertyInt::serialize(Packet& packet) {
    if (flags & PROPERTY_UNSIGNED)
        packet.doUInt(*value);
    else
        packet.doInt(*value);
}

std::string PropertyInt::toString() { return format("%d", *value); }

void PropertyInt::fromString(const std::string& text) {
    const char* start = text.c_str();
    char* end = nullptr;
    // Parsed in 64 bits, so a number beyond the field's range is still seen whole and can be
    // clamped: "3000000000" is stored as 2147483647.
    long long number = std::strtoll(start, &end, 10);
    // Nothing numeric was read, so the field keeps its old value.
    if (end == start)
        return;
    if (number < std::numeric_limits<std::int32_t>::min())
        number = std::numeric_limits<std::int32_t>::min();
    if (number > std::numeric_limits<std::int32_t>::max())
        number = std::numeric_limits<std::int32_t>::max();
    *value = static_cast<std::int32_t>(number);
}
