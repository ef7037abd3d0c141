/*
 * Carries a parent and a child as network ids and links them on execution.
 */
#include "engine/core/net/RPCAddChild.h"

#include "engine/core/net/Packet.h"
#include "engine/core/objects/QelBase.h"
#include "engine/core/properties/PropertyContainer.h"
#include "engine/core/properties/PropertyPointer.h"

QEL_REGISTER_CLASS_NAMED(RPCAddChild, "_02468b57", RPC, classFactory<RPCAddChild>)

RPCAddChild::RPCAddChild() {
    // bForward stays false, so on a client executeRemotely is fatal outside a server-side call.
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
    // Either pointer can be null after reading id 0; the call then does nothing.
    if (target != nullptr && child != nullptr && child->owner == nullptr)
        target->addChild(child);
}
