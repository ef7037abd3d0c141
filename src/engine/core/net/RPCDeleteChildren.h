#pragma once
// The built-in call RPCDeleteChildren: destroys the target's children, last first.
// Runs on the server and on clients; registered under its hash name.
#include "engine/core/net/RPC.h"

class RPCDeleteChildren : public RPC {
public:
    // Both sides, not forwarded, no target, payload zero.
    RPCDeleteChildren();
    const ClassInfo* getClassInfo() const override;
    void execute() override;
};
