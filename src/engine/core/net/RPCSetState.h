#pragma once
// The built-in call RPCSetState: writes state into the target's state directly: no onStateChange,
// stateGoto untouched.
// Runs on the server and on clients; registered under its hash name.
#include "engine/core/net/RPC.h"

class RPCSetState : public RPC {
public:
    // Both sides, not forwarded, no target, payload zero.
    RPCSetState();
    const ClassInfo* getClassInfo() const override;
    // The target's network id, then the payload.
    void serialize(Packet& packet) override;
    // The payload as unnamed properties.
    void registerProperties(PropertyContainer* container) override;
    void execute() override;

    int state = 0;
};
