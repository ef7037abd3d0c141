#pragma once
// The built-in call RPCNetHook2: runs the target's second network hook.
// Runs on the server and on clients; registered under its hash name.
#include "engine/core/net/RPC.h"

class RPCNetHook2 : public RPC {
public:
    // Both sides, not forwarded, no target, payload zero.
    RPCNetHook2();
    const ClassInfo* getClassInfo() const override;
    void execute() override;
};
