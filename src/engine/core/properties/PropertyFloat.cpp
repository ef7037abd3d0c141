/*
 * Moves one float between the field it points at and a packet or text.
 */
#include "engine/core/properties/PropertyFloat.h"

#include "engine/core/net/Packet.h"
#include "engine/core/properties/PropertyDouble.h"

#include <cstdlib>
#include <cstring>

QEL_REGISTER_CLASS(PropertyFloat, Property, nullptr)

PropertyFloat::PropertyFloat(const std::string& propertyName, std::int32_t propertyFlags, float* field)
    : Property(propertyName, propertyFlags), value(field) {}

void PropertyFloat::serialize(Packet& packet) {
    if (flags & PROPERTY_HALF_FLOAT) {
        packet.doHalfFloat(*value);
        return;
    }
    // The bits pass through an integer, so the packet carries the exact pattern: 1.0f travels as
    // 0x3F800000. The field is stored into again only when reading.
    std::uint32_t bits = 0;
    std::memcpy(&bits, value, sizeof(bits));
    packet.doRaw32(bits);
    if (!packet.bWriting)
        std::memcpy(value, &bits, sizeof(bits));
}

std::string PropertyFloat::toString() { return PropertyDouble::decimalText(static_cast<double>(*value)); }

void PropertyFloat::fromString(const std::string& text) {
    const char* start = text.c_str();
    char* end = nullptr;
    float number = std::strtof(start, &end);
    // strtof leaves end at start when it finds no number, so "abc" keeps the old value.
    if (end != start)
        *value = number;
}
