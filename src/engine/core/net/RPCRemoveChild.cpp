/*
 * Detaches a child from its parent without deleting it; the child's owner becomes null.
 */
#include "engine/core/net/RPCRemoveChild.h"

#include "engine/core/net/Packet.h"
#include "engine/core/objects/QelBase.h"
#include "engine/core/properties/PropertyContainer.h"
#include "engine/core/properties/PropertyPointer.h"

QEL_REGISTER_CLASS_NAMED(RPCRemoveChild, "_98af025c", RPC, classFactory<RPCRemoveChild>)

RPCRemoveChild::RPCRemoveChild() {
    bServerSide = true;
    bClientSide = true;
}

void RPCRemoveChild::serialize(Packet& packet) {
    packet.doPointer2(target);
    packet.doPointer2(child);
}

void RPCRemoveChild::registerProperties(PropertyContainer* container) {
    container->append(new PropertyPointer("", 0, &child, &QEL_CLASS_INFO(QelBase)));
}

void RPCRemoveChild::execute() {
    // The owner test protects the lists: an only child of another parent has null prev and next,
    // so removing it here would set the target's first and last to null.
    if (target != nullptr && child != nullptr && child->owner == target)
        target->removeChild(child);
}
