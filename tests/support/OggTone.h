#pragma once
// Test material: Ogg Vorbis files encoded in memory from generated signals.
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// Encodes frames of a signal (one function value per channel and frame) as
// Ogg Vorbis. Files with different serial numbers can be joined into a chain.
std::vector<unsigned char> encodeOgg(int rate, int channels, int frames,
                                     const std::function<float(int frame, int channel)>& signal, int serial = 1);

// A sine tone of the given frequency and amplitude.
std::vector<unsigned char> oggTone(int rate, int channels, double seconds, double hz, float amplitude = 0.5f,
                                   int serial = 1);

} // namespace testsupport
