#pragma once
// The engine's one random-number generator: 15-bit values 0..32767, seedable.
// Every rand/srand of the game goes through it so that a seed replays the
// same sequence. Main thread only.
#include <cstdint>

constexpr int QEL_RAND_MAX = 32767;

// Seeds the generator; the same seed gives the same sequence.
void qelSrand(std::uint32_t seed);
// The next value, 0..32767.
int qelRand();
// The generator's state, for a replay's checksum; reading it draws nothing.
std::uint32_t qelRandState();
// The same step on a state the caller keeps: for sequences of their own
// (the archive padding) that must neither move nor reseed the engine's.
int qelRandStep(std::uint32_t& state);
