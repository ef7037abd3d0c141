#pragma once
// A double field. It travels as a single-precision float (a 16-bit one with
// PROPERTY_HALF_FLOAT): reading stores the narrowed value that arrived,
// writing leaves the field as it was. Text "%.9lf" without trailing zeros
// (but at least one digit after the point).
#include "engine/core/properties/Property.h"

class PropertyDouble : public Property {
public:
    PropertyDouble(const std::string& name, std::int32_t flags, double* field);
    const ClassInfo* getClassInfo() const override;

    void serialize(Packet& packet) override;
    std::string toString() override;
    void fromString(const std::string& text) override;

    // The text form shared with PropertyFloat.
    static std::string decimalText(double number);

    double* value = nullptr; // not owned
};
