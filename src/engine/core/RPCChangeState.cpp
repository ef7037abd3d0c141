/*
 * Sends a state number and a duration to a target object; execute passes both to changeStateNet
 * and does nothing when the target is null.
 */
#include "engine/core/RPCChangeState.h"

#include "engine/core/ErrorManager.h"
#include "engine/core/NetRole.h"
#include "engine/core/Packet.h"
#include "engine/core/Property.h"
#include "engine/core/PropertyContainer.h"
#include "engine/core/PropertyDouble.h"
#include "engine/core/PropertyInt.h"
#include "engine/core/QelBase.h"

QEL_REGISTER_CLASS_NAMED(RPCChangeState, "_7b13321b", RPC, classFactory<RPCChangeState>)

RPCChangeState::RPCChangeState() {
    bServerSide = true;
    bClientSide = true;
}

void RPCChangeState::serialize(Packet& packet) {
    packet.doPointer2(target);
    packet.doInt(state);
    // The duration goes through a float because doHalfFloat works on one; copying f back is what
    // delivers the value when a packet is read.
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
