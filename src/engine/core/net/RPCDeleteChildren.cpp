/*
 * Empties an object of its children on request from the network. It adds no payload, so execute
 * needs only the inherited target.
 */
#include "engine/core/net/RPCDeleteChildren.h"

#include "engine/core/net/Packet.h"
#include "engine/core/objects/QelBase.h"

QEL_REGISTER_CLASS_NAMED(RPCDeleteChildren, "_ae3f6255", RPC, classFactory<RPCDeleteChildren>)

RPCDeleteChildren::RPCDeleteChildren() {
    bServerSide = true;
    bClientSide = true;
}

void RPCDeleteChildren::execute() {
    if (target != nullptr)
        target->deleteChildren();
}
