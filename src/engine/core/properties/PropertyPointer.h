#pragma once
// A field holding a pointer to an engine object. It travels as the target's
// network id, or with PROPERTY_RESOURCE as its registered resource name; raw
// addresses are refused by the packet. As text it is the target's resource
// name, its address when it has none, or "NULL". From text it only takes a
// registered resource name, or null for "NULL" or the number 0: text never
// becomes an address.
#include "engine/core/properties/Property.h"

class PropertyPointer : public Property {
public:
    PropertyPointer(const std::string& name, std::int32_t flags, QelBase** field, const ClassInfo* expectedType);
    const ClassInfo* getClassInfo() const override;

    void serialize(Packet& packet) override;
    std::string toString() override;
    void fromString(const std::string& text) override;
    // The target's class name and network id ("Skin-1"), or "NULL".
    std::string describe() override;
    // Stores the pointer into the described field.
    virtual void set(QelBase* target);

    QelBase** value = nullptr; // not owned
    // The class the target is expected to have; kept for callers.
    const ClassInfo* type = nullptr;
};
