/*
 * Gives the role's random generator a seed taken from the network, so that sides which run the
 * call with the same seed start the same sequence. The target is serialised but plays no part in
 * execute.
 */
#include "engine/core/net/RPCSeedRandom.h"

#include "engine/core/net/NetRole.h"
#include "engine/core/net/Packet.h"
#include "engine/core/objects/QelBase.h"
#include "engine/core/properties/PropertyContainer.h"
#include "engine/core/properties/PropertyDWORD.h"
#include "engine/core/storage/ErrorManager.h"

QEL_REGISTER_CLASS_NAMED(RPCSeedRandom, "_cfad751b", RPC, classFactory<RPCSeedRandom>)

namespace {

// Stops with an assertion when no role is current, since the generator lives in the role.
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
    requireRole()->mersenneTwister.seed(seed);
}
