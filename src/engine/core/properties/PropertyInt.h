#pragma once
// A signed 32-bit integer field. Travels as a signed variable-length number,
// or with PROPERTY_UNSIGNED as an unsigned one; text "%d".
#include "engine/core/properties/Property.h"

class PropertyInt : public Property {
public:
    PropertyInt(const std::string& name, std::int32_t flags, std::int32_t* field);
    const ClassInfo* getClassInfo() const override;

    void serialize(Packet& packet) override;
    std::string toString() override;
    // A decimal number after optional blanks; what follows it is ignored.
    // Values beyond the 32-bit range are held to it.
    void fromString(const std::string& text) override;

    std::int32_t* value = nullptr; // not owned
};
