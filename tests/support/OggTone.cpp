/*
 * Samples a function into one interleaved float buffer and passes it to the Vorbis encoder; the
 * sine tone is just one such function.
 */
#include "support/OggTone.h"

#include "oggenc/OggEncoder.h"

#include <cmath>

namespace testsupport {

std::vector<unsigned char> encodeOgg(int rate, int channels, int frames,
                                     const std::function<float(int, int)>& signal, int serial) {
    std::vector<float> samples(static_cast<size_t>(frames) * static_cast<size_t>(channels));
    // Channels of a frame lie side by side: in stereo, frame 3, channel 1 lands at 3 * 2 + 1 = 7.
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples[static_cast<size_t>(i) * static_cast<size_t>(channels) + static_cast<size_t>(c)] = signal(i, c);
    return encodeVorbis(samples, channels, rate, 0.6f, serial, "tests");
}

std::vector<unsigned char> oggTone(int rate, int channels, double seconds, double hz, float amplitude,
                                   int serial) {
    // The cast drops a partial frame: 44100 * 0.0001 = 4.41 gives 4.
    int frames = static_cast<int>(rate * seconds);
    return encodeOgg(
        rate, channels, frames,
        [&](int i, int) { return amplitude * static_cast<float>(std::sin(2.0 * M_PI * hz * i / rate)); }, serial);
}

} // namespace testsupport
