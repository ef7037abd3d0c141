#pragma once
// A UColor field (32-bit ARGB). Travels as its four bytes; text "%08x".
#include "engine/core/objects/UColor.h"
#include "engine/core/properties/Property.h"

class PropertyUColor : public Property {
public:
    PropertyUColor(const std::string& name, std::int32_t flags, UColor* field);
    const ClassInfo* getClassInfo() const override;

    void serialize(Packet& packet) override;
    std::string toString() override;
    // A hexadecimal number after optional blanks ("0x" allowed).
    void fromString(const std::string& text) override;

    // The hexadecimal reader shared with PropertyDWORD: true when a number
    // was read (kept to its low 32 bits).
    static bool scanHex(const std::string& text, std::uint32_t& out);

    UColor* value = nullptr; // not owned
};
