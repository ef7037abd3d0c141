#pragma once
// A float field. Travels as its four bytes, or as a 16-bit float with
// PROPERTY_HALF_FLOAT; text as PropertyDouble's.
#include "engine/core/properties/Property.h"

class PropertyFloat : public Property {
public:
    PropertyFloat(const std::string& name, std::int32_t flags, float* field);
    const ClassInfo* getClassInfo() const override;

    void serialize(Packet& packet) override;
    std::string toString() override;
    void fromString(const std::string& text) override;

    float* value = nullptr; // not owned
};
