#pragma once
// The network role: one side (server or client) of a networked game. It
// knows the registered engine objects by their network ids, writes the
// messages of remote procedure calls into its outgoing packet and counts
// them, and owns the shared random generator of the game. The current role
// is QelNetwork::THEROLE; in this program nothing creates a role, so every
// path here is present but never taken. Main thread only.
#include "engine/core/net/Packet.h"
#include "engine/core/objects/QelBase.h"

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

class NetConnection;
class RPC;

// The 2-bit kind at the start of each message; only calls are defined.
using NetMessageType = int;
constexpr NetMessageType MESSAGE_RPC = 3;

class NetRole : public QelBase {
public:
    NetRole();
    ~NetRole() override;

    // The registered object with that id; an id not registered is fatal.
    QelBase* findObject(int id);
    // Forgets a registered object (null does nothing); an object without a
    // valid id is fatal. Its objectUID becomes -1.
    void unregisterObject(QelBase* o);
    // Writes the 2-bit type into packet (the outgoing packet when null) and
    // counts it in the connection's current statistics.
    void writeMessageType(Packet* packet, NetMessageType type);
    // Writes one call message into the outgoing packet: type, class id, the
    // call's own serialisation; counts it by class.
    void sendRPC(RPC* call);

    NetConnection* pConnection = nullptr;
    bool bServer = false;
    bool bInServerRPC = false;
    bool bInClientRPC = false;
    QelBase* pRootObject = nullptr;
    std::mt19937 mersenneTwister;
    std::int32_t nextObjectUID = 1;
    std::unordered_map<std::int32_t, QelBase*> objectsByUID;
    Packet outgoingPacket;
    // Calls written per class-registry index.
    std::vector<std::int32_t> rpcCounts;
};

// The current role, or null (always null in this program).
NetRole* currentNetRole();

// Sets the current role's in-call flags; used to restore them.
void setInClientRPC(std::uint8_t flag);
void setInServerRPC(std::uint8_t flag);

// The deletion of a registered object while a role exists: an
// RPCDestroyObject sent when the rules say so and executed here.
void netDelete(QelBase* target, QelBase* object);

// The state change that RPCChangeState carries, on target's state machine.
void changeStateNet(int state, double duration, QelBase* target);

// The object-state format: the object's properties, in PACKET_CHECKED
// packets the marker FB FC FD FE, then netSerializeChildren. Reading a
// different marker is fatal.
void netSerializeObject(QelBase* object, Packet& packet);
// One bit (the object has children), then when it has, the children's
// network ids ended by 0. Writing leaves out children whose objectUID is not
// above 0 when bRegisteredOnly is set (a child that cannot be written is
// fatal otherwise); reading appends each object found as the last child.
void netSerializeObjectChildren(QelBase* object, Packet& packet, bool bRegisteredOnly);
