#pragma once
// An unsigned 32-bit field. Travels as its four bytes; text "%08x", read as
// PropertyUColor reads it.
#include "engine/core/properties/Property.h"

class PropertyDWORD : public Property {
public:
    PropertyDWORD(const std::string& name, std::int32_t flags, std::uint32_t* field);
    const ClassInfo* getClassInfo() const override;

    void serialize(Packet& packet) override;
    std::string toString() override;
    void fromString(const std::string& text) override;

    std::uint32_t* value = nullptr; // not owned
};
