/*
 * Moves a 32-bit field through a packet as raw bits and shows it as eight zero-padded hex digits,
 * so 255 reads "000000ff".
 */
#include "engine/core/properties/PropertyDWORD.h"

#include "engine/core/net/Packet.h"
#include "engine/core/objects/Utilities.h"
#include "engine/core/properties/PropertyUColor.h"

QEL_REGISTER_CLASS(PropertyDWORD, Property, nullptr)

PropertyDWORD::PropertyDWORD(const std::string& propertyName, std::int32_t propertyFlags, std::uint32_t* field)
    : Property(propertyName, propertyFlags), value(field) {}

void PropertyDWORD::serialize(Packet& packet) { packet.doRaw32(*value); }

std::string PropertyDWORD::toString() { return format("%08x", static_cast<unsigned>(*value)); }

void PropertyDWORD::fromString(const std::string& text) {
    // Scanning into a local keeps the field as it was when the text is not accepted.
    std::uint32_t number = 0;
    if (PropertyUColor::scanHex(text, number))
        *value = number;
}
