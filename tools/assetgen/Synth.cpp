/*
 * Works on float sample buffers: it shapes and scales them, then turns them into Ogg Vorbis bytes
 * whose decoded peak stays within a limit. The encoding step decodes its own output from memory to
 * measure that peak, and retries with quieter samples while it is too high.
 */
#include "Synth.h"

#include "oggenc/OggEncoder.h"

#include <vorbis/vorbisfile.h>

#include <cstring>

#include <algorithm>
#include <stdexcept>

namespace assetgen {

void fadeEdges(std::vector<float>& samples, int rate, double seconds) {
    // Capping at half the buffer keeps the two ramps from overlapping: 600 samples at rate 1000
    // with 0.5 seconds give 300, not 500.
    size_t n = std::min(samples.size() / 2, size_t(rate * seconds));
    for (size_t i = 0; i < n; ++i) {
        float g = float(i) / float(n);
        samples[i] *= g;
        samples[samples.size() - 1 - i] *= g;
    }
}

void normalise(std::vector<float>& samples, double peak) {
    float loudest = 0;
    for (float s : samples) {
        // std::max would silently skip a NaN here, so it has to be caught explicitly.
        if (!std::isfinite(s)) throw std::runtime_error("the recipe produced a non-finite sample");
        loudest = std::max(loudest, std::fabs(s));
    }
    if (loudest <= 0) throw std::runtime_error("silent sound");
    float g = float(peak / loudest);
    for (float& s : samples) s *= g;
}

// Twelve notes double the frequency: 69 gives 440 and 81 gives 880.
double frequencyOfMidi(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

namespace {

struct MemorySource {
    const std::vector<uint8_t>* bytes;
    size_t at;
};

size_t readMemory(void* out, size_t size, size_t count, void* source) {
    MemorySource* m = static_cast<MemorySource*>(source);
    // Clamped to the bytes left, so at the end it returns 0, which vorbisfile takes as end of
    // data.
    size_t got = std::min(size * count, m->bytes->size() - m->at);
    std::memcpy(out, m->bytes->data() + m->at, got);
    m->at += got;
    return size ? got / size : 0;
}

}  // namespace

float decodedPeak(const std::vector<uint8_t>& ogg) {
    MemorySource source{&ogg, 0};
    // With no seek callback, vorbisfile reads the stream strictly forwards.
    ov_callbacks callbacks{};
    callbacks.read_func = readMemory;
    OggVorbis_File vf;
    if (ov_open_callbacks(&source, &vf, nullptr, 0, callbacks) != 0) throw std::runtime_error("own output does not decode");
    int channels = ov_info(&vf, -1)->channels;
    float peak = 0;
    for (;;) {
        float** pcm;
        int section;
        long n = ov_read_float(&vf, &pcm, 4096, &section);
        if (n <= 0) break;
        for (int c = 0; c < channels; ++c)
            for (long i = 0; i < n; ++i) peak = std::max(peak, std::fabs(pcm[c][i]));
    }
    ov_clear(&vf);
    return peak;
}

std::vector<uint8_t> encodeVorbisBelow(std::vector<float> samples, int channels, int rate, float quality, int serial,
                                       float limit) {
    for (int attempt = 0;; ++attempt) {
        std::vector<uint8_t> ogg = encodeVorbis(samples, channels, rate, quality, serial, "assetgen");
        float peak = decodedPeak(ogg);
        if (peak <= limit) return ogg;
        if (attempt == 8) throw std::runtime_error("cannot encode below the clipping limit");
        // Lossy coding can raise peaks, so the factor aims 3% under the limit: limit 0.9 and peak
        // 1.2 give about 0.73.
        float g = 0.97f * limit / peak;
        for (float& s : samples) s *= g;
    }
}

}  // namespace assetgen
