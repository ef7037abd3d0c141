/*
 * Carries one attachment of a child object over the network: both pointers travel in the packet,
 * target first, and execute then hands the child to the target.
 */
#include "engine/core/RPCAddChild.h"

#include "engine/core/Packet.h"
#include "engine/core/PropertyContainer.h"
#include "engine/core/PropertyPointer.h"
#include "engine/core/QelBase.h"

QEL_REGISTER_CLASS_NAMED(RPCAddChild, "_02468b57", RPC, classFactory<RPCAddChild>)

RPCAddChild::RPCAddChild() {
    bServerSide = true;
    bClientSide = true;
}

void RPCAddChild::serialize(Packet& packet) {
    packet.doPointer2(target);
    packet.doPointer2(child);
}

void RPCAddChild::registerProperties(PropertyContainer* container) {
    container->append(new PropertyPointer("", 0, &child, &QEL_CLASS_INFO(QelBase)));
}

void RPCAddChild::execute() {
    // Either pointer may be null here, and a child that has an owner stays with it.
    if (target != nullptr && child != nullptr && child->owner == nullptr)
        target->addChild(child);
}
