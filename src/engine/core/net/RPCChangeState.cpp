/*
 * Carries a state number and a duration to an object across the network. The property list points
 * at the same two fields that serialize fills, and execute hands them to changeStateNet, doing
 * nothing when no target was found.
 */
#include "engine/core/net/RPCChangeState.h"

#include "engine/core/net/NetRole.h"
#include "engine/core/net/Packet.h"
#include "engine/core/objects/QelBase.h"
#include "engine/core/properties/Property.h"
#include "engine/core/properties/PropertyContainer.h"
#include "engine/core/properties/PropertyDouble.h"
#include "engine/core/properties/PropertyInt.h"
#include "engine/core/storage/ErrorManager.h"

QEL_REGISTER_CLASS_NAMED(RPCChangeState, "_7b13321b", RPC, classFactory<RPCChangeState>)

RPCChangeState::RPCChangeState() {
    bServerSide = true;
    bClientSide = true;
}

void RPCChangeState::serialize(Packet& packet) {
    packet.doPointer2(target);
    packet.doInt(state);
    // doHalfFloat works on a float while the field is a double, so the value passes through a
    // local and is copied back afterwards.
    float f = static_cast<float>(duration);
    packet.doHalfFloat(f);
    duration = f;
}

void RPCChangeState::registerProperties(PropertyContainer* container) {
    container->append(new PropertyInt("", 0, &state));
    container->append(new PropertyDouble("", PROPERTY_HALF_FLOAT, &duration));
}

void RPCChangeState::execute() {
    if (target != nullptr)
        changeStateNet(state, duration, target);
}
