#pragma once
// A property: a named, typed description of one field of an engine object.
// An object fills a PropertyContainer with properties pointing at its fields
// (registerProperties); the container then moves all of them through a
// Packet in one pass, shows them as text or sets them from text. A property
// never owns the field it describes, and the field must outlive it. A
// property is an engine object and a child of its container, which owns it.
// Main thread only.
#include "engine/core/objects/QelBase.h"

#include <cstdint>
#include <string>

// Never serialised by a container; skipped by netSerialize in packets
// flagged PACKET_REGISTERED_ONLY.
constexpr std::int32_t PROPERTY_NOT_NETWORK = 0x001;
// Never serialised by a container; skipped by netSerialize in packets
// flagged PACKET_LOCAL.
constexpr std::int32_t PROPERTY_NOT_LOCAL = 0x002;
// Doubles and floats travel as 16-bit floats.
constexpr std::int32_t PROPERTY_HALF_FLOAT = 0x004;
// A pointer travels as its target's registered resource name.
constexpr std::int32_t PROPERTY_RESOURCE = 0x020;
// An integer travels as an unsigned variable-length number.
constexpr std::int32_t PROPERTY_UNSIGNED = 0x040;
// A pointer would travel as its raw address in PACKET_LOCAL packets; the
// packet refuses raw addresses, so such a property cannot be serialised.
constexpr std::int32_t PROPERTY_RAW_POINTER = 0x100;
// A container serialises the property only while writing, or only while
// reading.
constexpr std::int32_t PROPERTY_ONLY_WRITING = 0x200;
constexpr std::int32_t PROPERTY_ONLY_READING = 0x400;

class Property : public QelBase {
public:
    Property(const std::string& name, std::int32_t flags);
    ~Property() override;
    const ClassInfo* getClassInfo() const override;

    // Nothing when the flags exclude the packet (PROPERTY_NOT_NETWORK with
    // PACKET_REGISTERED_ONLY, PROPERTY_NOT_LOCAL with PACKET_LOCAL);
    // otherwise every child's netSerialize, first to last.
    void netSerialize(Packet& packet) override;

    // Moves the value through the packet; nothing here.
    virtual void serialize(Packet& packet);
    // The value as text; "" here.
    virtual std::string toString();
    // Sets the value from text; text that does not scan changes nothing.
    // Ignored here.
    virtual void fromString(const std::string& text);
    // "name:value".
    virtual std::string describe();

    std::int32_t flags = 0;
    std::string name;
};
