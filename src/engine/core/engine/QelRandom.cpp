#include "engine/core/engine/QelRandom.h"

namespace {
std::uint32_t state = 1;
}

void qelSrand(std::uint32_t seed) { state = seed; }

int qelRand() { return qelRandStep(state); }

std::uint32_t qelRandState() { return state; }

int qelRandStep(std::uint32_t& s) {
    // Linear congruential step; the upper bits are the better ones.
    s = s * 214013u + 2531011u;
    return static_cast<int>((s >> 16) & 0x7fffu);
}
