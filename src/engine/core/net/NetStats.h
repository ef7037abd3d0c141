#pragma once
// The traffic record of one one-second window of a connection: ten general
// counters (nothing writes them) and one counter per message type written.
// An engine object so that a connection's history can hold its records as
// children. Main thread only.
#include "engine/core/objects/QelBase.h"

#include <cstdint>

class NetStats : public QelBase {
public:
    static constexpr int COUNTERS = 10;
    static constexpr int MESSAGE_TYPES = 16;

    // The window [start, start + 1.0], all counters 0.
    explicit NetStats(double start);

    void clear();
    // Adds each counter of other to the same counter here.
    void add(const NetStats& other);

    std::uint32_t counters[COUNTERS] = {};
    double start = 0;
    double end = 0;
    double duration = 0;
    std::uint32_t messageCounts[MESSAGE_TYPES] = {};
};
