/*
 * Runs netHook2 on the target object when the call executes; a null target makes it do nothing.
 */
#include "engine/core/RPCNetHook2.h"

#include "engine/core/Packet.h"
#include "engine/core/QelBase.h"

QEL_REGISTER_CLASS_NAMED(RPCNetHook2, "_9a4605a1", RPC, classFactory<RPCNetHook2>)

RPCNetHook2::RPCNetHook2() {
    bServerSide = true;
    bClientSide = true;
}

void RPCNetHook2::execute() {
    if (target != nullptr)
        target->netHook2();
}
