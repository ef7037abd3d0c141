#pragma once
// A remote procedure call: an object that names its target and carries its
// arguments, knows on which side it runs (server, clients or both) and
// whether a client may forward it to the server, and writes itself into a
// packet. NetRole::sendRPC writes it; executeRemotely says whether it must
// be sent, executeLocally runs it on this side when it applies here. Every
// operation that reads the role needs a current role (THEROLE).
#include "engine/core/objects/ClassInfo.h"

class Packet;
class PropertyContainer;
class QelBase;

class RPC {
public:
    RPC() = default;
    RPC(const RPC&) = delete;
    RPC& operator=(const RPC&) = delete;
    virtual ~RPC();

    virtual const ClassInfo* getClassInfo() const;
    // Writes or reads the target's network id; subclasses add their payload.
    virtual void serialize(Packet& packet);
    // Nothing here; subclasses describe their payload.
    virtual void registerProperties(PropertyContainer* container);
    // Nothing here; subclasses act on the target.
    virtual void execute();

    // The record's factory: a base call with all three flags false.
    static RPC* create();

    // True when the call must be sent from this side. A client calling a
    // server-side call it may not forward, outside a server-side call, is
    // fatal: "Can't call 'Target::Call' client-side.".
    bool executeRemotely();
    // Saves the role's in-call flags into the call and sets them to the
    // call's sides.
    void enterContext();
    // Runs the call when it applies to this side, inside its context, and
    // restores the role's flags afterwards.
    void executeLocally();

    bool bServerSide = false;
    bool bClientSide = false;
    bool bForward = false;
    QelBase* target = nullptr;
    bool savedInServerRPC = false;
    bool savedInClientRPC = false;
};

QEL_DECLARE_CLASS_INFO(RPC);
