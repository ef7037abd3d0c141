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
    std::uint8_t bytes[4] = {static_cast<std::uint8_t>(seed), static_cast<std::uint8_t>(seed >> 8),
                             static_cast<std::uint8_t>(seed >> 16), static_cast<std::uint8_t>(seed >> 24)};
    packet.doBytes(bytes, 4);
    seed = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

void RPCSeedRandom::registerProperties(PropertyContainer* container) {
    container->append(new PropertyDWORD("", 0, &seed));
}

void RPCSeedRandom::execute() {
    requireRole()->mersenneTwister.seed(seed);
}
