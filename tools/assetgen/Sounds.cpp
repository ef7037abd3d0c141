// Sound effects, each synthesised from a small recipe that matches its
// name, normalised below full scale and encoded as mono Ogg Vorbis. Files
// whose names carry a sample rate ("-16k", "-11k") are made at that rate.
#include "Jobs.h"
#include "Synth.h"

#include <algorithm>
#include <functional>

namespace assetgen {

namespace {

// Peak level asked of normalise for every sound, loops included. The loudness step after it can
// only scale down, so it never pushes a sound back above this.
constexpr double PEAK = 0.85;
// Ceiling on the root-mean-square level. A steady sine peaking at 0.85 has an RMS of about 0.60,
// so it is scaled by 0.22 / 0.60, or about 0.37, and ends with a peak near 0.31.
constexpr double MAX_RMS = 0.22;

// Calls f once per sample, in time order, with the time in seconds. The callables keep their
// oscillators, noise and filters as mutable captured copies, so a skipped, repeated or reordered
// call would change every sample after it.
template <class F>
std::vector<float> gen(int rate, double seconds, F f) {
    // The part sample is cut off: 0.05 s at 22050 Hz is 1102.5, giving 1102 samples. The time
    // passed to f therefore stays below seconds, and the recipes rely on this when they divide by
    // or subtract from their length.
    std::vector<float> s(size_t(rate * seconds));
    for (size_t i = 0; i < s.size(); ++i) s[i] = float(f(double(i) / rate));
    return s;
}

// A laser "pew": a falling square sweep with a touch of noise.
std::vector<float> pew(int rate, double f0, double f1, double len, double duty) {
    Osc o;
    LowPass lp;
    return gen(rate, len, [=](double t) mutable {
        double k = t / len;
        // The glide is geometric, so equal times cover equal musical intervals: from 1500 to 380
        // Hz it passes about 755 Hz at half time, not 940. Both frequencies must be above zero.
        double f = f0 * std::pow(f1 / f0, k);
        return lp.run(o.square(f, rate, duty), 6000, rate) * pluck(t, 0.003, len * 0.35);
    });
}

std::vector<float> click(int rate, double tone) {
    Noise n(5);
    Osc o;
    Svf f;
    return gen(rate, 0.05, [=](double t) mutable {
        // The result of run is not used; the call updates the filter, and the next line reads its
        // band output. It has to come first, once per sample.
        f.run(n.next(), 3500, 2.0, rate);
        return (0.6 * f.band + 0.5 * o.sine(tone, rate)) * decay(t, 0.008);
    });
}

std::vector<float> squawk(int rate, double f0, double f1, double len, uint32_t seed) {
    Osc o, vib;
    Noise n(seed);
    Svf formant;
    return gen(rate, len, [=](double t) mutable {
        double k = t / len;
        double f = (f0 + (f1 - f0) * k) * (1 + 0.06 * vib.sine(28, rate));
        double x = o.saw(f, rate) + 0.25 * n.next();
        // The sine's argument runs from 0 to 9 radians over the sound, about 1.4 cycles, so the
        // filter frequency starts at 1200, swings between 1800 and 600 and ends near 1450.
        formant.run(x, 1200 + 600 * std::sin(k * 9), 3.0, rate);
        return (formant.band * 1.4 + 0.2 * x) * pluck(t, 0.01, len * 0.45);
    });
}

std::vector<float> pluckSound(int rate, double pitch, uint32_t seed) {
    Noise n(seed);
    Svf hiss;
    Osc boing, wob;
    return gen(rate, 0.32, [=](double t) mutable {
        hiss.run(n.next(), 5000, 1.0, rate);
        double f = pitch * (1 + 0.3 * decay(t, 0.05)) * (1 + 0.04 * wob.sine(14, rate));
        return 0.7 * hiss.high * decay(t, 0.02) + 0.8 * boing.triangle(f, rate) * pluck(t, 0.01, 0.09);
    });
}

std::vector<float> chomp(int rate, int bites, double depth) {
    Noise n(21);
    Svf f;
    Osc gulp;
    double len = 0.14 * bites + depth * 0.25;
    return gen(rate, len, [=](double t) mutable {
        // Each bite has its own clock: at t = 0.30, bite is 0.02 and which is 2, the third bite.
        // Once which reaches bites the crunch is silent and the gulp plays alone.
        double bite = std::fmod(t, 0.14);
        int which = int(t / 0.14);
        f.run(n.next(), 900 + 500 * decay(bite, 0.02), 1.5, rate);
        double crunch = which < bites ? f.low * 1.5 * pluck(bite, 0.004, 0.03) : 0;
        double g = 0;
        if (depth > 0 && t > 0.14 * bites) {
            double u = t - 0.14 * bites;
            // With a depth of 1 the tail lasts 0.25 s and the gulp falls from 300 to 150 Hz. Depth
            // sets the length of the tail, not its volume; above 2 the frequency would pass
            // through zero.
            g = gulp.sine(300 - 600 * u, rate) * pluck(u, 0.01, 0.08);
        }
        return crunch + g;
    });
}

std::vector<float> boom(int rate, double len, double cutoff, double rumble, uint32_t seed) {
    Noise n(seed);
    LowPass lp1, lp2;
    Osc low;
    return gen(rate, len, [=](double t) mutable {
        double c = cutoff * (0.25 + 0.75 * decay(t, len * 0.25));
        double x = lp2.run(lp1.run(n.next(), c, rate), c, rate) * 3.0;
        // The thump dies away in proportion to the length, with a time of 0.286 s for a 1.3 s boom
        // and 0.084 s for a 0.38 s one, while its pitch drop keeps a fixed 0.03 s.
        double thump = low.sine(rumble * (1 + 2 * decay(t, 0.03)), rate) * decay(t, len * 0.22);
        return (x + 0.8 * thump) * pluck(t, 0.002, len * 0.3);
    });
}

std::vector<float> engine(int rate, double f0, double f1, double len, bool stopping) {
    Osc o, pulse;
    LowPass lp;
    Noise n(33);
    return gen(rate, len, [=](double t) mutable {
        double k = t / len;
        // A starting engine reaches full speed at 62.5% of its length and then holds it; a
        // stopping one runs down evenly to the end. From 35 to 95 Hz, halfway through a start
        // gives shape 0.8 and f = 83.
        double shape = stopping ? 1 - k : std::min(1.0, k * 1.6);
        double f = f0 + (f1 - f0) * (stopping ? k : shape);
        double sputter = 0.6 + 0.4 * std::sin(TAU * f * 0.25 * t);
        double x = o.saw(f, rate) * sputter + 0.3 * n.next() * (0.5 + 0.5 * pulse.square(f / 2, rate));
        // A start has a 0.05 s attack but no release, so it ends at full level and depends on
        // fadeEdges in addSoundJobs for a soft end.
        double env = stopping ? (1 - k) : std::min(1.0, t / 0.05);
        return lp.run(x, 900 + 900 * shape, rate) * env;
    });
}

// Brass-like voice: saw through a filter that opens with the note.
double brass(Osc& o, LowPass& lp, double f, double t, double len, int rate) {
    // Rises over 0.03 s and falls over the last 0.05 s. A note of 0.14 s is at full level from
    // 0.03 to 0.09 s; one shorter than 0.08 s never gets there, as the two ramps overlap.
    double env = std::min(1.0, t / 0.03) * (t > len - 0.05 ? std::max(0.0, (len - t) / 0.05) : 1.0);
    double x = o.saw(f, rate) * 0.7;
    // The oscillator steps a second time each sample, which lifts the voice
    // about an octave; the brass sounds are made with it.
    o.saw(f * 1.003, rate);
    // The envelope drives both the cutoff and the volume. At full envelope the cutoff swings
    // between 1640 and 3200 five times a second; at zero it rests at 600.
    return lp.run(x, 600 + 2600 * env * (0.7 + 0.3 * std::sin(TAU * 5 * t)), rate) * env;
}

// A pitch as a MIDI note number, with start and length in seconds. Notes may overlap, which is how
// the fanfares build their closing chords.
struct Note {
    double midi, start, len;
};

std::vector<float> melody(int rate, const std::vector<Note>& notes, double tail, double detune = 1.0) {
    double end = 0;
    // Takes the latest end rather than that of the last entry, so the list need not be in time
    // order and a long early note is not cut.
    for (const Note& n : notes) end = std::max(end, n.start + n.len);
    std::vector<float> s(size_t(rate * (end + tail)), 0.0f);
    for (const Note& n : notes) {
        Osc a, b;
        LowPass la, lb;
        double f = frequencyOfMidi(n.midi);
        size_t first = size_t(n.start * rate), count = size_t(n.len * rate);
        for (size_t i = 0; i < count && first + i < s.size(); ++i) {
            double t = double(i) / rate;
            // Adding lets overlapping notes mix, and a chord may pass 1.0 here because the level
            // is set later. detune is a frequency ratio: 1.004 puts the second voice 0.4% sharp,
            // and the default of 1.0 doubles the first voice exactly.
            s[first + i] += float(0.5 * brass(a, la, f, t, n.len, rate) + 0.5 * brass(b, lb, f * detune, t, n.len, rate));
        }
    }
    return s;
}

std::vector<float> bleeps(int rate, const std::vector<double>& midis, double step, double wave) {
    std::vector<float> s(size_t(rate * (step * midis.size() + 0.1)), 0.0f);
    for (size_t k = 0; k < midis.size(); ++k) {
        Osc o;
        double f = frequencyOfMidi(midis[k]);
        size_t first = size_t(k * step * rate);
        // Each bleep lasts 1.6 steps and so overlaps the next by 0.6. The last one needs that much
        // room past the final step: 0.048 s for a step of 0.08, within the 0.1 s added to the
        // buffer. A step above about 0.16 would be cut by the size check.
        for (size_t i = 0; i < size_t(step * 1.6 * rate) && first + i < s.size(); ++i) {
            double t = double(i) / rate;
            double x = wave > 0.5 ? o.square(f, rate, 0.25) : o.sine(f, rate);
            s[first + i] += float(0.5 * x * pluck(t, 0.003, step * 0.5));
        }
    }
    return s;
}

std::vector<float> coinBounce(int rate) {
    std::vector<float> s(size_t(rate * 1.1), 0.0f);
    double at = 0, gap = 0.22, level = 1.0;
    // The gaps shrink by 0.7 each time, so the hits fall at 0, 0.22, 0.374 s and so on to 0.647 s,
    // where the level is about 0.18. The last 0.3 s ring ends before the 1.1 s buffer does.
    for (int k = 0; k < 7; ++k) {
        Osc a, b;
        size_t first = size_t(at * rate);
        for (size_t i = 0; first + i < s.size() && i < size_t(0.3 * rate); ++i) {
            double t = double(i) / rate;
            s[first + i] += float(level * (0.6 * a.sine(2093, rate) + 0.4 * b.sine(3136, rate)) * pluck(t, 0.001, 0.06));
        }
        at += gap;
        gap *= 0.7;
        level *= 0.75;
    }
    return s;
}

std::vector<float> skid(int rate, double len) {
    Noise n(61);
    Svf band;
    Osc squeal, wob;
    return gen(rate, len, [=](double t) mutable {
        double k = t / len;
        band.run(n.next(), 2400 + 300 * wob.sine(7, rate), 6.0, rate);
        double sq = squeal.sine(2300 + 200 * std::sin(TAU * 11 * t) - 500 * k, rate);
        double env = std::min(1.0, t / 0.03) * (1 - k * 0.85);
        return (band.band * 1.2 + 0.35 * sq) * env;
    });
}

std::vector<float> scratch(int rate) {
    Noise n(71);
    Svf band;
    return gen(rate, 0.55, [=](double t) mutable {
        // One sine moves both the filter and the volume: the noise is loudest at 100 and 2300 and
        // silent as it passes 1200, giving a separate stroke for each half cycle.
        double sweep = std::sin(TAU * 3.2 * t);
        band.run(n.next(), 1200 + 1100 * sweep, 4.0, rate);
        double env = std::fabs(sweep) * (t < 0.5 ? 1.0 : (0.55 - t) / 0.05);
        return band.band * 2.0 * env;
    });
}

std::vector<float> crack(int rate) {
    Noise n(81);
    Svf f;
    return gen(rate, 0.32, [=](double t) mutable {
        f.run(n.next(), 3200, 1.0, rate);
        double snap = t < 0.004 ? 1.0 - t / 0.004 : 0.0;
        return snap + f.high * decay(t, 0.05) + 0.4 * f.band * decay(t, 0.12);
    });
}

std::vector<float> horn(int rate) {
    Osc a, b;
    LowPass lp;
    return gen(rate, 0.65, [=](double t) mutable {
        double env = std::min(1.0, t / 0.02) * (t > 0.55 ? (0.65 - t) / 0.1 : 1.0);
        double x = a.square(392, rate) + b.square(494, rate);
        return lp.run(x * 0.5, 2200, rate) * env;
    });
}

// A hovering saucer: two detuned hums with a slow wobble, made of whole
// cycles so that the sample loops without a seam.
std::vector<float> saucerHum(int rate) {
    // Each part must complete whole cycles in this time: 440, 660 and 1320 for the three tones, 4
    // for the wobble and 16 for the tremolo. A new length or frequency has to keep that, or the
    // loop will click.
    const double len = 2.0;
    Osc a, b, c;
    return gen(rate, len, [=](double t) mutable {
        double wob = std::sin(TAU * 2.0 * t);  // 4 cycles in 2 s
        return 0.5 * a.sine(220 + 12 * wob, rate) + 0.3 * b.triangle(330 + 6 * wob, rate) +
               0.2 * c.sine(660, rate) * (0.5 + 0.5 * std::sin(TAU * 8 * t));
    });
}

std::vector<float> siren(int rate) {
    const double len = 2.0;  // hi and lo tone once each; loops seamlessly
    double phase = 0;
    return gen(rate, len, [=](double t) mutable {
        double f = t < 1.0 ? 960 : 770;
        // Summing the phase keeps the wave continuous when f jumps at one second. The two halves
        // add 960 and 770 whole cycles, so the end also meets the start.
        phase += f / rate;
        double x = std::sin(TAU * phase) + 0.3 * std::sin(TAU * 2 * phase);
        // Falls to 0 within 20 ms of each tone change, but the level drops only to 0.75, so the
        // switch is softened without a gap.
        double edge = std::min({1.0, std::fmod(t, 1.0) / 0.02, (1.0 - std::fmod(t, 1.0)) / 0.02});
        return x * (0.75 + 0.25 * edge);
    });
}

std::vector<float> whistle(int rate) {
    Osc o;
    Noise n(91);
    return gen(rate, 1.0, [=](double t) mutable {
        double trill = 1 + 0.04 * std::sin(TAU * 24 * t);
        // Three factors: a 20 ms attack, a dip to 0.15 between 0.25 and 0.35 s that splits the
        // sound into a short and a long blast, and a release over the last 0.1 s.
        double env = std::min(1.0, t / 0.02) * (t < 0.25 || t > 0.35 ? 1.0 : 0.15) * (t > 0.9 ? (1.0 - t) / 0.1 : 1.0);
        return (o.sine(2800 * trill, rate) + 0.1 * n.next()) * env;
    });
}

std::vector<float> suspense(int rate) {
    // A detune of 0.5 makes the second voice play an octave below the first.
    return melody(rate, {{50, 0.0, 0.35}, {52, 0.4, 0.25}, {53, 0.7, 0.35}, {50, 1.2, 1.3}}, 0.1, 0.5);
}

std::vector<float> bonewah(int rate) {
    std::vector<float> s(size_t(rate * 2.4), 0.0f);
    const double notes[4] = {58, 57, 56, 55};
    for (int k = 0; k < 4; ++k) {
        Osc o;
        LowPass lp;
        // Notes start every 0.4 s. The first three last 0.38 s and leave a small gap; the fourth
        // starts at 1.2 s and ends exactly with the 2.4 s buffer.
        double len = k == 3 ? 1.2 : 0.38;
        size_t first = size_t(k * 0.4 * rate);
        for (size_t i = 0; i < size_t(len * rate) && first + i < s.size(); ++i) {
            double t = double(i) / rate;
            double wah = 0.5 - 0.5 * std::cos(TAU * t / len * (k == 3 ? 3 : 1));
            double f = frequencyOfMidi(notes[k]) * (k == 3 ? 1 + 0.015 * std::sin(TAU * 5 * t) : 1.0);
            double env = std::min(1.0, t / 0.03) * std::min(1.0, (len - t) / 0.06);
            s[first + i] += float(lp.run(o.saw(f, rate), 300 + 1800 * wah, rate) * env);
        }
    }
    return s;
}

struct Recipe {
    const char* file;
    int rate;
    std::function<std::vector<float>(int)> make;
};

// The table is static, so pointers into it stay valid after the return, and the jobs depend on
// that. An entry's position also feeds the number given to the encoder, so new entries at the end
// leave the others' output alone.
const Recipe* recipes(size_t& count) {
    static const Recipe list[] = {
        {"sfx/clickXP.ogg", 22050, [](int r) { return click(r, 1800); }},
        {"sfx/pop.ogg", 22050, [](int r) {
             Osc o;
             return gen(r, 0.09, [=](double t) mutable { return o.sine(700 - 4500 * t, r) * pluck(t, 0.002, 0.025); });
         }},
        {"sfx/qzr/tr3_239.ogg", 22050, [](int r) { return pew(r, 1500, 380, 0.14, 0.5); }},
        {"sfx/qzr/laser.ogg", 22050, [](int r) {
             Osc o, m;
             return gen(r, 0.3, [=](double t) mutable {
                 return o.saw(1100 + 300 * m.sine(40, r) - 900 * t, r) * pluck(t, 0.004, 0.12) * 0.8;
             });
         }},
        {"sfx/qzr/halflife_0040.ogg", 22050, [](int r) {
             Noise n(3);
             Osc buzz, sweep;
             Svf f;
             return gen(r, 0.25, [=](double t) mutable {
                 f.run(n.next(), 1500 + 6000 * t, 2.0, r);
                 // Multiplying the two oscillators yields sum and difference tones, at first 310
                 // and 490 Hz from 90 and 400, which gives the harsh electric edge.
                 return (f.band * 1.5 + 0.6 * buzz.square(90, r) * sweep.sine(400 + 3000 * t, r)) * pluck(t, 0.002, 0.09);
             });
         }},
        {"sfx/qzr/gpbleep.ogg", 22050, [](int r) { return bleeps(r, {81, 88}, 0.07, 1); }},
        {"sfx/qzr/laserLow.ogg", 22050, [](int r) { return pew(r, 520, 140, 0.22, 0.3); }},
        {"sfx/qzr/rdfx31.ogg", 22050, [](int r) { return squawk(r, 720, 520, 0.18, 11); }},
        {"sfx/qzr/rdfx31-16k.ogg", 16000, [](int r) { return squawk(r, 900, 650, 0.14, 12); }},
        {"sfx/qzr/fx39trimmed.ogg", 22050, [](int r) { return pluckSound(r, 420, 13); }},
        {"sfx/qzr/fx39trimmed-16k.ogg", 16000, [](int r) { return pluckSound(r, 520, 14); }},
        {"sfx/qzr/fx39start-11k.ogg", 11025, [](int r) { return squawk(r, 950, 180, 0.42, 15); }},
        {"sfx/qzr/chomp.ogg", 22050, [](int r) { return chomp(r, 2, 0); }},
        {"sfx/qzr/toon40.ogg", 22050, [](int r) { return chomp(r, 3, 1.0); }},
        {"sfx/qzr/fx110.ogg", 22050, [](int r) {
             Osc o;
             return gen(r, 0.45, [=](double t) mutable { return o.sine(1500 - 1900 * t, r) * std::min(1.0, (0.45 - t) / 0.05); });
         }},
        {"sfx/qzr/fx11.ogg", 22050, [](int r) {
             Noise n(17);
             LowPass lp;
             Osc blip;
             return gen(r, 0.32, [=](double t) mutable {
                 double wet = blip.sine(180 + 400 * std::fmod(t * 9, 1.0), r) * decay(t, 0.08) * 0.5;
                 return lp.run(n.next(), 1400, r) * 2.5 * pluck(t, 0.002, 0.06) + wet;
             });
         }},
        {"sfx/qzr/gpolice_12.ogg", 22050, [](int r) {
             Noise n(19);
             Svf f;
             return gen(r, 0.9, [=](double t) mutable {
                 f.run(n.next(), 500 + 2500 * t, 3.0, r);
                 return f.band * 2.0 * std::min(1.0, t / 0.1) * std::min(1.0, (0.9 - t) / 0.3);
             });
         }},
        {"sfx/qzr/fx113.ogg", 22050, [](int r) { return boom(r, 1.3, 1800, 45, 23); }},
        {"sfx/qzr/gp82.ogg", 22050, [](int r) { return boom(r, 0.75, 2200, 60, 24); }},
        {"sfx/qzr/cannonfire.ogg", 22050, [](int r) { return boom(r, 0.38, 2600, 80, 25); }},
        {"sfx/qzr/mouselb.ogg", 22050, [](int r) { return bleeps(r, {84}, 0.05, 0); }},
        {"sfx/qzr/gasengstart.ogg", 22050, [](int r) { return engine(r, 35, 95, 1.3, false); }},
        {"sfx/qzr/gasengstop.ogg", 22050, [](int r) { return engine(r, 90, 28, 1.0, true); }},
        {"sfx/qzr/bonewah.ogg", 22050, bonewah},
        {"sfx/qzr/fanfare.ogg", 22050, [](int r) {
             return melody(r, {{60, 0, 0.14}, {64, 0.15, 0.14}, {67, 0.3, 0.14}, {72, 0.45, 0.7}}, 0.1, 1.004);
         }},
        {"sfx/qzr/fanfar1.ogg", 22050, [](int r) {
             return melody(r, {{60, 0, 0.2}, {60, 0.22, 0.1}, {60, 0.34, 0.1}, {65, 0.46, 0.4}, {69, 0.9, 0.2},
                               {67, 1.12, 0.2}, {72, 1.34, 1.1}, {64, 1.34, 1.1}, {67, 1.34, 1.1}},
                           0.1, 1.004);
         }},
        {"sfx/qzr/mazemaniaB.ogg", 22050, [](int r) { return bleeps(r, {72, 76, 79, 84, 88, 91, 96}, 0.08, 1); }},
        {"sfx/qzr/hb12.ogg", 22050, saucerHum},
        {"sfx/qzr/dragnet.ogg", 22050, suspense},
        {"sfx/qzr/coinbnce.ogg", 22050, coinBounce},
        {"sfx/qzr/clickXP.ogg", 22050, [](int r) { return click(r, 1400); }},
        {"sfx/qzr/skid.ogg", 22050, [](int r) { return skid(r, 0.85); }},
        {"sfx/qzr/recordscratch.ogg", 22050, scratch},
        {"sfx/qzr/crack.ogg", 22050, crack},
        {"sfx/qzr/carhorn.ogg", 22050, horn},
        // Sounds of the later systems' scenes and of the game's end.
        {"sfx/qzr/siren.ogg", 22050, siren},
        {"sfx/qzr/whistle.ogg", 22050, whistle},
        {"sfx/qzr/victory.ogg", 22050, [](int r) {
             return melody(r, {{67, 0, 0.15}, {72, 0.16, 0.15}, {76, 0.32, 0.15}, {79, 0.48, 0.3}, {76, 0.8, 0.15},
                               {79, 0.96, 1.2}, {72, 0.96, 1.2}, {76, 0.96, 1.2}},
                           0.1, 1.005);
         }},
    };
    count = sizeof list / sizeof list[0];
    return list;
}

// Loops keep their exact length; other sounds get soft edges.
bool loops(const std::string& file) { return file == "sfx/qzr/hb12.ogg" || file == "sfx/qzr/siren.ogg"; }

}  // namespace

void addSoundJobs(std::vector<Job>& jobs) {
    size_t count = 0;
    const Recipe* list = recipes(count);
    for (size_t i = 0; i < count; ++i) {
        // The job keeps this pointer and the index by value, as the loop variables are gone by the
        // time it may run.
        const Recipe* r = &list[i];
        jobs.push_back({r->file, [r, i](Output& out) {
                            std::vector<float> s = r->make(r->rate);
                            if (!loops(r->file)) fadeEdges(s, r->rate);
                            // Comes after the fades, so the peak is measured on the samples that
                            // will be written, and before the RMS test, which assumes a common
                            // peak.
                            normalise(s, PEAK);
                            // Steady tones sound far louder than bursts of the
                            // same peak: bring them down to a common loudness.
                            double sum = 0;
                            for (float v : s) sum += double(v) * v;
                            double rms = std::sqrt(sum / double(s.size()));
                            if (rms > MAX_RMS)
                                for (float& v : s) v *= float(MAX_RMS / rms);
                            // Adding the index gives each file a number of its own that is the
                            // same on every run.
                            out.file(r->file, encodeVorbisBelow(s, 1, r->rate, 0.4f, int(1000 + i), 0.95f));
                        }});
    }
}

}  // namespace assetgen
