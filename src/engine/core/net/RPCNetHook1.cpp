/*
 * Triggers one overridable hook, netHook1, on the target; QelBase gives that hook an empty body,
 * so only overriding classes react.
 */
#include "engine/core/net/RPCNetHook1.h"

#include "engine/core/net/Packet.h"
#include "engine/core/objects/QelBase.h"

QEL_REGISTER_CLASS_NAMED(RPCNetHook1, "_67719ab0", RPC, classFactory<RPCNetHook1>)

RPCNetHook1::RPCNetHook1() {
    bServerSide = true;
    bClientSide = true;
}

void RPCNetHook1::execute() {
    if (target != nullptr)
        target->netHook1();
}
