#pragma once
// Small synthesiser toolkit shared by the sound effects and the music, and
// the Ogg Vorbis writer. Everything is deterministic: noise comes from
// fixed seeds and the encoder gets the same input and settings every run.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

constexpr double TAU = 6.283185307179586;

// White noise in -1..1 from a fixed seed.
class Noise {
public:
    explicit Noise(uint32_t seed) : state(seed ? seed : 1) {}
    double next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return (state / 4294967295.0) * 2.0 - 1.0;
    }

private:
    uint32_t state;
};

// Phase accumulator with the classic wave shapes (naive; the sounds are
// short and filtered, and the music stays low enough for it).
class Osc {
public:
    double sine(double freq, double rate) { return std::sin(TAU * step(freq, rate)); }
    double saw(double freq, double rate) { return 2.0 * step(freq, rate) - 1.0; }
    double square(double freq, double rate, double duty = 0.5) { return step(freq, rate) < duty ? 1.0 : -1.0; }
    double triangle(double freq, double rate) {
        double p = step(freq, rate);
        return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
    }
    double phase = 0;

private:
    double step(double freq, double rate) {
        double p = phase;
        phase += freq / rate;
        phase -= std::floor(phase);
        return p;
    }
};

// One-pole low-pass; cutoff in Hz.
class LowPass {
public:
    double run(double x, double cutoff, double rate) {
        double a = 1.0 - std::exp(-TAU * cutoff / rate);
        y += a * (x - y);
        return y;
    }

private:
    double y = 0;
};

// State-variable filter giving low-, band- and high-pass together.
class Svf {
public:
    void run(double x, double cutoff, double q, double rate) {
        // The Chamberlin form is stable only for f below about 1: cap it.
        double f = 2.0 * std::sin(M_PI * std::min(cutoff, rate * 0.16) / rate);
        low += f * band;
        high = x - low - band / q;
        band += f * high;
    }
    double low = 0, band = 0, high = 0;
};

// Exponential decay envelope from 1 toward 0 with the given time constant.
inline double decay(double t, double tau) { return std::exp(-t / tau); }
// Linear attack then exponential decay.
inline double pluck(double t, double attack, double tau) { return t < attack ? t / attack : std::exp(-(t - attack) / tau); }
// Short fades at both ends so a sound never starts or ends with a click.
void fadeEdges(std::vector<float>& samples, int rate, double seconds = 0.004);
// Scales the samples so that the loudest reaches the given peak.
void normalise(std::vector<float>& samples, double peak);
double frequencyOfMidi(double note);

// The loudest sample of an Ogg Vorbis file once decoded.
float decodedPeak(const std::vector<uint8_t>& ogg);
// Encodes, decodes and, while the decoded peak (lossy coding overshoots
// sharp waves) comes above the limit, scales the input down and encodes
// again: the file never clips.
std::vector<uint8_t> encodeVorbisBelow(std::vector<float> samples, int channels, int rate, float quality, int serial,
                                       float limit);

}  // namespace assetgen
