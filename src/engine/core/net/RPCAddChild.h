#pragma once
// The built-in call RPCAddChild: appends child as the target's last child (a child already in a list
// is left where it is).
// Runs on the server and on clients; registered under its hash name.
#include "engine/core/net/RPC.h"

class RPCAddChild : public RPC {
public:
    // Both sides, not forwarded, no target, payload zero.
    RPCAddChild();
    const ClassInfo* getClassInfo() const override;
    // The target's network id, then the payload.
    void serialize(Packet& packet) override;
    // The payload as unnamed properties.
    void registerProperties(PropertyContainer* container) override;
    void execute() override;

    QelBase* child = nullptr;
};
