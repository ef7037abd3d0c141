/*
 * Overwrites an object's state number with one from the network. The target goes through the
 * packet before the state, and reading and writing share this one order. A null target makes
 * execute do nothing.
 */
#include "engine/core/net/RPCSetState.h"

#include "engine/core/net/Packet.h"
#include "engine/core/objects/QelBase.h"
#include "engine/core/properties/PropertyContainer.h"
#include "engine/core/properties/PropertyInt.h"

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
    if (target != nullptr)
        target->state = state;
}
