#pragma once
// The built-in call RPCSeedRandom: seeds the role's shared generator (standard 32-bit seeding). The
// seed travels as 4 bytes, little-endian.
// Runs on the server and on clients; registered under its hash name.
#include "engine/core/net/RPC.h"

#include <cstdint>

class RPCSeedRandom : public RPC {
public:
    // Both sides, not forwarded, no target, payload zero.
    RPCSeedRandom();
    const ClassInfo* getClassInfo() const override;
    // The target's network id, then the payload.
    void serialize(Packet& packet) override;
    // The payload as unnamed properties.
    void registerProperties(PropertyContainer* container) override;
    void execute() override;

    std::uint32_t seed = 0;
};
