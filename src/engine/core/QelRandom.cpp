#include "engine/core/QelRandom.h"

namespace {
std::uint32_t state = 1;
}

void qelSrand(std::uint32_t seed) { state = seed; }

int qelRand() {
    // Linear congruential step; the upper bits are the better ones.
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7fffu);
}
