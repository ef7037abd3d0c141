/*
 * Works as RPCNetHook1 does but calls netHook2, which likewise has an empty body in QelBase until
 * a class overrides it.
 */
#include "engine/core/net/RPCNetHook2.h"

#include "engine/core/net/Packet.h"
#include "engine/core/objects/QelBase.h"

QEL_REGISTER_CLASS_NAMED(RPCNetHook2, "_9a4605a1", RPC, classFactory<RPCNetHook2>)

RPCNetHook2::RPCNetHook2() {
    bServerSide = true;
    bClientSide = true;
}

void RPCNetHook2::execute() {
    if (target != nullptr)
        target->netHook2();
}
