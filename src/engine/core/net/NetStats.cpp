/*
 * Resets and sums the counters of traffic records; both arrays are handled over their full length,
 * so add leaves the other record unchanged.
 */
#include "engine/core/net/NetStats.h"

NetStats::NetStats(double start_) : start(start_), end(start_ + 1.0), duration(1.0) {}

void NetStats::clear() {
    for (std::uint32_t& c : counters)
        c = 0;
    for (std::uint32_t& c : messageCounts)
        c = 0;
}

void NetStats::add(const NetStats& other) {
    for (int i = 0; i < COUNTERS; ++i)
        counters[i] += other.counters[i];
    for (int i = 0; i < MESSAGE_TYPES; ++i)
        messageCounts[i] += other.messageCounts[i];
}
