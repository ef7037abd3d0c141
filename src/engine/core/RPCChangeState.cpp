#include "engine/core/RPCChangeState.h"

#include "engine/core/ErrorManager.h"
#include "engine/core/NetRole.h"
#include "engine/core/Packet.h"
#include "engine/core/QelBase.h"

QEL_REGISTER_CLASS_NAMED(RPCChangeState, "_7b13321b", RPC, classFactory<RPCChangeState>)

RPCChangeState::RPCChangeState() {
    bServerSide = true;
    bClientSide = true;
}

void RPCChangeState::serialize(Packet& packet) {
    packet.doPointer2(target);
    packet.doInt(state);
    float f = static_cast<float>(duration);
    packet.doHalfFloat(f);
    duration = f;
}

void RPCChangeState::execute() {
    if (target != nullptr)
        changeStateNet(state, duration, target);
}
