/*
 * Reseeds the Mersenne Twister of the current network role with a seed carried in the packet, so
 * that sides which execute the same call start the same sequence.
 */
#include "engine/core/RPCSeedRandom.h"

#include "engine/core/ErrorManager.h"
#include "engine/core/NetRole.h"
#include "engine/core/Packet.h"
#include "engine/core/PropertyContainer.h"
#include "engine/core/PropertyDWORD.h"
#include "engine/core/QelBase.h"

QEL_REGISTER_CLASS_NAMED(RPCSeedRandom, "_cfad751b", RPC, classFactory<RPCSeedRandom>)

namespace {

NetRole* requireRole() {
    NetRole* THEROLE = currentNetRole();
    QEL_ASSERT(THEROLE!=NULL, "RPCSeedRandom::execute");
    return THEROLE;
}

}  // namespace

RPCSeedRandom::RPCSeedRandom() {
    bServerSide = true;
    bClientSide = true;
}

void RPCSeedRandom::serialize(Packet& packet) {
    packet.doPointer2(target);
    packet.doRaw32(seed);
}

void RPCSeedRandom::registerProperties(PropertyContainer* container) {
    container->append(new PropertyDWORD("", 0, &seed));
}

void RPCSeedRandom::execute() {
    // The generator belongs to the role, not to the target, so a null target does not matter.
    requireRole()->mersenneTwister.seed(seed);
}
