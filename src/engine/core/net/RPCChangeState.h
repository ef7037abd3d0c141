#pragma once
// The built-in call RPCChangeState: the target's network state change (changeStateNet). The duration
// travels as a 16-bit float, and the value sent or received is stored back.
// Runs on the server and on clients; registered under its hash name.
#include "engine/core/net/RPC.h"

class RPCChangeState : public RPC {
public:
    // Both sides, not forwarded, no target, payload zero.
    RPCChangeState();
    const ClassInfo* getClassInfo() const override;
    // The target's network id, then the payload.
    void serialize(Packet& packet) override;
    // The payload as unnamed properties.
    void registerProperties(PropertyContainer* container) override;
    void execute() override;

    int state = 0;
    double duration = 0;
};
