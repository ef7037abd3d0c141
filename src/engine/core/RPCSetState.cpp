/*
 * Carries a plain state number to a target object and stores it there.
 */
#include "engine/core/RPCSetState.h"

#include "engine/core/Packet.h"
#include "engine/core/PropertyContainer.h"
#include "engine/core/PropertyInt.h"
#include "engine/core/QelBase.h"

QEL_REGISTER_CLASS_NAMED(RPCSetState, "_21ae2a05", RPC, classFactory<RPCSetState>)

RPCSetState::RPCSetState() {
    bServerSide = true;
    bClientSide = true;
}

void RPCSetState::serialize(Packet& packet) {
    packet.doPointer2(target);
    packet.doInt(state);
}

void RPCSetState::registerProperties(PropertyContainer* container) {
    container->append(new PropertyInt("", 0, &state));
}

void RPCSetState::execute() {
    // The field is assigned directly: unlike RPCChangeState, this call has no duration and does
    // not go through changeStateNet.
    if (target != nullptr)
        target->state = state;
}
