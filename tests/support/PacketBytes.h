#pragma once
// Packets as byte lists: what a packet has written so far, and a packet that
// reads exactly the given bytes.
#include "engine/core/net/Packet.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace testsupport {

using Bytes = std::vector<std::uint8_t>;

inline Bytes written(const Packet& p) { return Bytes(p.buffer.get(), p.cursor); }

inline std::unique_ptr<Packet> reader(const Bytes& bytes, int flags = 0) {
    auto p = std::make_unique<Packet>(64, flags);
    p->beginReading(bytes.data(), static_cast<int>(bytes.size()));
    return p;
}

} // namespace testsupport
