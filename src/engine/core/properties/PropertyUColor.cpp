/*
 * Moves a colour's packed 32-bit value between its field and a packet or text, and lends its
 * hexadecimal reader to other properties.
 */
#include "engine/core/properties/PropertyUColor.h"

#include "engine/core/net/Packet.h"
#include "engine/core/objects/Utilities.h"

#include <cstdlib>

QEL_REGISTER_CLASS(PropertyUColor, Property, nullptr)

PropertyUColor::PropertyUColor(const std::string& propertyName, std::int32_t propertyFlags, UColor* field)
    : Property(propertyName, propertyFlags), value(field) {}

void PropertyUColor::serialize(Packet& packet) { packet.doRaw32(value->argb); }

std::string PropertyUColor::toString() { return format("%08x", static_cast<unsigned>(value->argb)); }

bool PropertyUColor::scanHex(const std::string& text, std::uint32_t& out) {
    const char* start = text.c_str();
    char* end = nullptr;
    unsigned long long number = std::strtoull(start, &end, 16);
    // No digits found: out is left untouched, so fromString() keeps the old colour.
    if (end == start)
        return false;
    // Higher digits are dropped: "1ff00ff00" gives 0xff00ff00.
    out = static_cast<std::uint32_t>(number);
    return true;
}

void PropertyUColor::fromString(const std::string& text) {
    std::uint32_t number = 0;
    if (scanHex(text, number))
        value->argb = number;
}
