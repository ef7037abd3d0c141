#pragma once
// The built-in call RPCNetHook1: runs the target's first network hook.
// Runs on the server and on clients; registered under its hash name.
#include "engine/core/net/RPC.h"

class RPCNetHook1 : public RPC {
public:
    // Both sides, not forwarded, no target, payload zero.
    RPCNetHook1();
    const ClassInfo* getClassInfo() const override;
    void execute() override;
};
