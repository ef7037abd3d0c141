/*
 * Supplies the defaults for concrete properties: no value is moved, the text is empty, and
 * describe joins the name to whatever the overridden toString returns.
 */
#include "engine/core/properties/Property.h"

#include "engine/core/net/Packet.h"
#include "engine/core/objects/ChildIterator.h"

QEL_REGISTER_CLASS(Property, QelBase, nullptr)

Property::Property(const std::string& propertyName, std::int32_t propertyFlags)
    : flags(propertyFlags), name(propertyName) {}

Property::~Property() = default;

void Property::netSerialize(Packet& packet) {
    // Both bits are needed to skip: a flagged property still passes its children on in packets
    // without the matching packet flag.
    if ((flags & PROPERTY_NOT_NETWORK) && (packet.flags & PACKET_REGISTERED_ONLY))
        return;
    if ((flags & PROPERTY_NOT_LOCAL) && (packet.flags & PACKET_LOCAL))
        return;
    for (BasicLink* l = first; l != nullptr; l = l->next)
        static_cast<QelBase*>(l)->netSerialize(packet);
}

void Property::serialize(Packet& /*packet*/) {}

std::string Property::toString() { return ""; }

void Property::fromString(const std::string& /*text*/) {}

std::string Property::describe() { return name + ":" + toString(); }
