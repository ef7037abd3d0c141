#pragma once
// The built-in call RPCDestroyObject: unregisters object from the role and deletes it (when not null).
// Runs on the server and on clients; registered under its hash name.
#include "engine/core/net/RPC.h"

class RPCDestroyObject : public RPC {
public:
    // Both sides, not forwarded, no target, payload zero.
    RPCDestroyObject();
    const ClassInfo* getClassInfo() const override;
    // The target's network id, then the payload.
    void serialize(Packet& packet) override;
    // The payload as unnamed properties.
    void registerProperties(PropertyContainer* container) override;
    void execute() override;

    QelBase* object = nullptr;
};
