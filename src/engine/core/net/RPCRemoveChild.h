#pragma once
// The built-in call RPCRemoveChild: takes child out of the target's children (when it is one of them).
// Runs on the server and on clients; registered under its hash name.
#include "engine/core/net/RPC.h"

class RPCRemoveChild : public RPC {
public:
    // Both sides, not forwarded, no target, payload zero.
    RPCRemoveChild();
    const ClassInfo* getClassInfo() const override;
    // The target's network id, then the payload.
    void serialize(Packet& packet) override;
    // The payload as unnamed properties.
    void registerProperties(PropertyContainer* container) override;
    void execute() override;

    QelBase* child = nullptr;
};
