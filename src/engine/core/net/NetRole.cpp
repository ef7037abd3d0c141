/*
 * Writes remote calls and object state into packets, keeps the table from object IDs to objects,
 * and applies state changes according to whether the role is the server. The free functions reach
 * the active role through currentNetRole; netDelete and timed state changes insist on one, while
 * the flag setters do nothing without it. Serializing uses the same code for writing and reading,
 * so the order of its steps is the wire format and must match on both ends.
 */
#include "engine/core/net/NetRole.h"

#include "engine/core/engine/Qel.h"
#include "engine/core/net/NetConnection.h"
#include "engine/core/net/QelNetwork.h"
#include "engine/core/net/RPC.h"
#include "engine/core/net/RPCDestroyObject.h"
#include "engine/core/objects/Utilities.h"
#include "engine/core/properties/PropertyContainer.h"
#include "engine/core/storage/ErrorManager.h"

#include <cstdint>

namespace {

constexpr std::uint32_t STATE_MARKER = 0xfefdfcfbu;

// The assertion form for statements that are not written as C++ here.
[[noreturn]] void assertionFailed(const char* statement, const char* function, int line) {
    ErrorManager::statementFailed("Assertion failed.", statement, function, __FILE__, line);
}

// Callers use the result without a check, so they count on QEL_ERROR not returning.
NetRole* requireRole(const char* function) {
    NetRole* THEROLE = currentNetRole();
    if (THEROLE == nullptr)
        QEL_ERROR("No network role is active.", function);
    return THEROLE;
}

// Restores the role's in-call flags when the scope ends, also by an exception.
struct RoleFlagsGuard {
    bool bInServerRPC;
    bool bInClientRPC;
    explicit RoleFlagsGuard(const NetRole& role) : bInServerRPC(role.bInServerRPC), bInClientRPC(role.bInClientRPC) {}
    // The restore goes through the setters, so it acts on the role that is current at that moment.
    ~RoleFlagsGuard() {
        setInServerRPC(bInServerRPC);
        setInClientRPC(bInClientRPC);
    }
};

}  // namespace

NetRole::NetRole() : outgoingPacket(-1, PACKET_REGISTERED_ONLY) {}

NetRole::~NetRole() {}

NetRole* currentNetRole() {
    return qel != nullptr && qel->pQelNetwork != nullptr ? qel->pQelNetwork->THEROLE : nullptr;
}

void setInClientRPC(std::uint8_t flag) {
    if (NetRole* role = currentNetRole())
        role->bInClientRPC = flag != 0;
}

void setInServerRPC(std::uint8_t flag) {
    if (NetRole* role = currentNetRole())
        role->bInServerRPC = flag != 0;
}

QelBase* NetRole::findObject(int id) {
    auto found = objectsByUID.find(id);
    if (found == objectsByUID.end())
        QEL_ERROR(format("Could not find object ID %d", id), "NetRole::findObject");
    return found->second;
}

void NetRole::unregisterObject(QelBase* o) {
    if (o == nullptr)
        return;
    if (o->objectUID < 1)
        assertionFailed("o->isValidUID()", "NetRole::unregisterObject", __LINE__);
    // The erase needs the old ID, so it comes before the reset. An ID of -1 also makes a
    // registered-only packet skip the object as a child.
    objectsByUID.erase(o->objectUID);
    o->objectUID = -1;
}

void NetRole::writeMessageType(Packet* packet, NetMessageType type) {
    // A null packet means the role's own outgoing one.
    Packet& p = packet != nullptr ? *packet : outgoingPacket;
    // Only bits 0 and 1 of the type are sent, so it has to lie in 0 to 3.
    p.doBit(0, type);
    p.doBit(1, type);
    QEL_ASSERT(pConnection!=NULL, "NetRole::writeMessageType");
    if (type >= 0 && type < NetStats::MESSAGE_TYPES)
        pConnection->getCurrentStats()->messageCounts[type]++;
}

void NetRole::sendRPC(RPC* call) {
    writeMessageType(&outgoingPacket, MESSAGE_RPC);
    // The class ID goes ahead of the call's own data, so a reader can know which class of call to
    // read.
    const ClassInfo* info = call->getClassInfo();
    outgoingPacket.doClassID(info);
    call->serialize(outgoingPacket);
    if (info->index >= 0) {
        // Counters grow on demand: index 7 with three entries resizes to eight, the new ones
        // starting at 0.
        if (rpcCounts.size() <= static_cast<std::size_t>(info->index))
            rpcCounts.resize(static_cast<std::size_t>(info->index) + 1, 0);
        rpcCounts[static_cast<std::size_t>(info->index)]++;
    }
}

void netDelete(QelBase* target, QelBase* object) {
    NetRole* role = requireRole("netDelete");
    RPCDestroyObject call;
    call.bServerSide = true;
    call.bClientSide = true;
    call.target = target;
    call.object = object;
    // Sent before the local run, so that the call is serialized while the object is still
    // untouched by it.
    if (call.executeRemotely())
        role->sendRPC(&call);
    call.executeLocally();
}

void changeStateNet(int state, double duration, QelBase* target) {
    StateBase& m = *target;
    // An immediate change needs no role. The test is against stateGoto, not state, so a request
    // for a state already being headed for changes nothing and leaves its stateLeft alone.
    if (duration == 0) {
        if (state != m.stateGoto) {
            m.stateGoto = state;
            m.state = state;
            m.stateLeft = 0;
            m.timeInState = 0;
            m.onStateChange();
        }
        return;
    }
    NetRole* role = requireRole("StateBase::changeStateNet");
    // Puts both flags back on leaving, also when onStateChange throws.
    RoleFlagsGuard restore(*role);
    if (role->bServer) {
        setInClientRPC(0);
        if (state != m.stateGoto) {
            m.stateLeft = duration;
            m.stateGoto = state;
            // A negative duration enters the state at once. A positive one, say 2.5, only records
            // the goal and the time left; state, timeInState and onStateChange are not touched
            // here.
            if (duration < 0) {
                m.timeInState = 0;
                m.state = state;
                m.onStateChange();
            }
        }
        setInClientRPC(restore.bInClientRPC);
    } else {
        setInServerRPC(0);
        if (state != m.stateGoto) {
            // Off the server only the goal is noted, with a long stateLeft in place of the
            // duration passed in; state itself stays as it is.
            m.stateGoto = state;
            m.stateLeft = 999999.0;
        }
    }
}

void netSerializeObject(QelBase* object, Packet& packet) {
    PropertyContainer* properties = QelBase::createPropertyContainer(object);
    properties->serialize(packet);
    delete properties;
    if (packet.flags & PACKET_CHECKED) {
        // Sits right after the properties, so a reader that took more or fewer bytes than were
        // written finds another value here. Both ends must agree on PACKET_CHECKED.
        std::uint32_t marker = STATE_MARKER;
        packet.doRaw32(marker);
        if (!packet.bWriting)
            QEL_ASSERT(marker==0xfefdfcfb, "QelBase::netSerialize");
    }
    netSerializeObjectChildren(object, packet, (packet.flags & PACKET_REGISTERED_ONLY) != 0);
}

void netSerializeObjectChildren(QelBase* object, Packet& packet, bool bRegisteredOnly) {
    // Counts all children, so in a registered-only packet the bit can be set with nothing but the
    // closing null after it.
    bool bHasChildren = object->first != nullptr;
    packet.doBit(0, bHasChildren);
    if (!bHasChildren)
        return;
    if (packet.bWriting) {
        for (BasicLink* l = object->first; l != nullptr; l = l->next) {
            QelBase* child = static_cast<QelBase*>(l);
            if (bRegisteredOnly && child->objectUID <= 0)
                continue;
            packet.doPointer2(child);
        }
        // A null pointer closes the list, as no count is sent.
        QelBase* none = nullptr;
        packet.doPointer2(none);
        return;
    }
    for (;;) {
        QelBase* child = nullptr;
        // The closing null has to make doPointer2 return false, because child is dereferenced
        // next. The bFailed test ends the loop on a broken packet.
        if (!packet.doPointer2(child) || packet.bFailed)
            break;
        // A child already in a list stays where it is rather than being
        // linked into two lists.
        if (child->owner == nullptr && child != object)
            object->addChild(child);
    }
}
