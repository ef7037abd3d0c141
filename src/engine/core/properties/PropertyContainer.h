#pragma once
// A property that describes no field of its own but holds other properties
// (and containers) as children, which it owns. Serialising it serialises
// its live children first to last, leaving out those the flags exclude.
#include "engine/core/properties/Property.h"

class PropertyContainer : public Property {
public:
    PropertyContainer(const std::string& name, std::int32_t flags);
    const ClassInfo* getClassInfo() const override;

    // Each child in turn, except those flagged PROPERTY_NOT_NETWORK or
    // PROPERTY_NOT_LOCAL (in any packet), PROPERTY_ONLY_WRITING while
    // reading and PROPERTY_ONLY_READING while writing.
    void serialize(Packet& packet) override;
    // "..." with children, "(empty)" without.
    std::string toString() override;
    // "name(child,child,...)", each child by its own describe.
    std::string describe() override;
};
