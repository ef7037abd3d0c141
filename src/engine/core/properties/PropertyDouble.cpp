/*
 * Carries a double field through packets in a narrower form and converts it to and from decimal
 * text. Both wire formats work on one local float, which is stored back only when reading.
 */
#include "engine/core/properties/PropertyDouble.h"

#include "engine/core/net/Packet.h"
#include "engine/core/objects/Utilities.h"

#include <cstdlib>
#include <cstring>

QEL_REGISTER_CLASS(PropertyDouble, Property, nullptr)

PropertyDouble::PropertyDouble(const std::string& propertyName, std::int32_t propertyFlags, double* field)
    : Property(propertyName, propertyFlags), value(field) {}

void PropertyDouble::serialize(Packet& packet) {
    // The wire holds a float. Storing the narrowed value back after a write
    // would quietly lose precision in the live object, so only a read stores.
    float narrowed = static_cast<float>(*value);
    if (flags & PROPERTY_HALF_FLOAT) {
        packet.doHalfFloat(narrowed);
    } else {
        std::uint32_t bits = 0;
        static_assert(sizeof(bits) == sizeof(narrowed));
        // Copying the bytes moves the exact bit pattern; a cast would convert the number instead.
        // After a read, the second copy turns the received bits back into a float.
        std::memcpy(&bits, &narrowed, sizeof(bits));
        packet.doRaw32(bits);
        std::memcpy(&narrowed, &bits, sizeof(bits));
    }
    if (!packet.bWriting)
        *value = static_cast<double>(narrowed);
}

std::string PropertyDouble::decimalText(double number) {
    std::string text = format("%.9lf", number);
    // 2 becomes "2.000000000", is stripped to "2." and gets one zero back: "2.0". Infinities and
    // NaN print without a point and stay as they are.
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (!text.empty() && text.back() == '.')
            text.push_back('0');
    }
    return text;
}

std::string PropertyDouble::toString() { return decimalText(*value); }

void PropertyDouble::fromString(const std::string& text) {
    const char* start = text.c_str();
    char* end = nullptr;
    double number = std::strtod(start, &end);
    // strtod leaves end at start when nothing scans; trailing text is ignored, so "1.5x" stores
    // 1.5.
    if (end != start)
        *value = number;
}
