// Looping music, composed in a small text notation (assets/music/*.tune)
// and rendered by the synthesiser. A tune is rendered into a circular
// buffer of exactly its loop length, so notes that ring past the end wrap
// to the start and the loop has no seam.
//
// Notation, one statement per line (a word starting with '#' begins a comment):
//   tempo BPM            beats per minute
//   beats N              loop length in beats
//   voice NAME INSTRUMENT VOLUME PAN
//   NOTE:BEATS ...       notes of the current voice; append "xN" to repeat
//                        the line N times
// A note is a name and octave (C4 is middle C; sharps '#', flats 'b'),
// several joined by '+' for a chord, 'r' for a rest, or for the drums
// k (kick), s (snare), h (closed hat), o (open hat), c (clap). A voice
// shorter than the loop repeats until the loop is full.
#include "Jobs.h"
#include "Synth.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace assetgen {

namespace {

constexpr int RATE = 44100;

struct Event {
    double start, length;
    std::vector<double> notes;  // midi numbers; drums use negative codes
};

struct Voice {
    std::string name, instrument;
    double volume = 0.5, pan = 0;
    double length = 0;
    std::vector<Event> events;
};

struct Tune {
    double tempo = 120;
    double beats = 0;
    std::vector<Voice> voices;
};

double parseNote(const std::string& text, const std::string& where) {
    static const std::string drums = "kshoc";
    if (text.size() == 1 && drums.find(text[0]) != std::string::npos) return -1.0 - double(drums.find(text[0]));
    static const int base[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (text.size() < 2 || text[0] < 'A' || text[0] > 'G') throw std::runtime_error(where + ": bad note '" + text + "'");
    int n = base[text[0] - 'A'];
    size_t at = 1;
    if (text[at] == '#') { ++n; ++at; }
    else if (text[at] == 'b') { --n; ++at; }
    if (at >= text.size()) throw std::runtime_error(where + ": note without octave '" + text + "'");
    int octave = std::stoi(text.substr(at));
    return 12.0 * (octave + 1) + n;
}

Tune parseTune(const std::string& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot read " + file);
    Tune tune;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::string where = file + ":" + std::to_string(number);
        // A comment starts with '#' at the start of a word (C#4 is a note).
        for (size_t i = 0; i < line.size(); ++i)
            if (line[i] == '#' && (i == 0 || std::isspace(uint8_t(line[i - 1])))) {
                line.erase(i);
                break;
            }
        std::istringstream words(line);
        std::vector<std::string> tokens;
        for (std::string w; words >> w;) tokens.push_back(w);
        if (tokens.empty()) continue;
        if (tokens[0] == "tempo" && tokens.size() == 2) { tune.tempo = std::stod(tokens[1]); continue; }
        if (tokens[0] == "beats" && tokens.size() == 2) { tune.beats = std::stod(tokens[1]); continue; }
        if (tokens[0] == "voice") {
            if (tokens.size() != 5) throw std::runtime_error(where + ": voice NAME INSTRUMENT VOLUME PAN");
            tune.voices.push_back({tokens[1], tokens[2], std::stod(tokens[3]), std::stod(tokens[4]), 0, {}});
            continue;
        }
        if (tune.voices.empty()) throw std::runtime_error(where + ": notes before the first voice");
        int repeat = 1;
        if (tokens.back().size() > 1 && tokens.back()[0] == 'x' && std::isdigit(uint8_t(tokens.back()[1]))) {
            repeat = std::stoi(tokens.back().substr(1));
            tokens.pop_back();
        }
        Voice& v = tune.voices.back();
        for (int r = 0; r < repeat; ++r)
            for (const std::string& t : tokens) {
                size_t colon = t.find(':');
                if (colon == std::string::npos) throw std::runtime_error(where + ": token without length '" + t + "'");
                double len = std::stod(t.substr(colon + 1));
                if (len <= 0) throw std::runtime_error(where + ": bad length in '" + t + "'");
                std::string names = t.substr(0, colon);
                Event e{v.length, len, {}};
                if (names != "r") {
                    std::stringstream parts(names);
                    for (std::string p; std::getline(parts, p, '+');) e.notes.push_back(parseNote(p, where));
                    v.events.push_back(e);
                }
                v.length += len;
            }
    }
    if (tune.beats <= 0) throw std::runtime_error(file + ": no loop length (beats)");
    for (const Voice& v : tune.voices) {
        double times = tune.beats / v.length;
        if (v.length <= 0 || std::fabs(times - std::round(times)) > 1e-9)
            throw std::runtime_error(file + ": voice " + v.name + " lasts " + std::to_string(v.length) +
                                     " beats, which does not divide the loop");
    }
    return tune;
}

enum class Instrument { Bass, Lead, Chip, Pad, Organ, Pluck, Bell, Drums };

constexpr std::pair<const char*, Instrument> INSTRUMENTS[] = {
    {"bass", Instrument::Bass},   {"lead", Instrument::Lead},   {"chip", Instrument::Chip},
    {"pad", Instrument::Pad},     {"organ", Instrument::Organ}, {"pluck", Instrument::Pluck},
    {"bell", Instrument::Bell},   {"drums", Instrument::Drums},
};

Instrument instrumentNamed(const std::string& name) {
    for (const auto& [text, instrument] : INSTRUMENTS)
        if (name == text) return instrument;
    throw std::runtime_error("unknown instrument " + name);
}

// Renders one note of an instrument; t runs from the note's start, gate is
// the held length in seconds. Returns 0 once the note has died away.
struct NoteVoice {
    Instrument instrument = Instrument::Bass;
    double freq = 0, gate = 0;
    Osc a, b, c, lfo;
    LowPass lp;
    Noise noise{7};
    Svf svf;
    double carrier = 0, modulator = 0;
    double release(double t, double r) const { return t < gate ? 1.0 : std::max(0.0, 1.0 - (t - gate) / r); }
    double sample(double t) {
        if (instrument == Instrument::Bass) {
            double x = 0.6 * a.saw(freq, RATE) + 0.4 * b.square(freq * 0.5, RATE);
            return lp.run(x, 250 + 1800 * decay(t, 0.08), RATE) * pluck(t, 0.004, 0.35) * release(t, 0.04);
        }
        if (instrument == Instrument::Lead) {
            double vib = t > 0.15 ? 1 + 0.006 * lfo.sine(5.5, RATE) : 1.0;
            double x = a.square(freq * vib, RATE, 0.3) * 0.6 + b.saw(freq * vib * 1.004, RATE) * 0.4;
            double env = std::min(1.0, t / 0.01) * (0.75 + 0.25 * decay(t, 0.2));
            return lp.run(x, 3500, RATE) * env * release(t, 0.08);
        }
        if (instrument == Instrument::Chip) {
            double env = std::min(1.0, t / 0.005) * (0.6 + 0.4 * decay(t, 0.1));
            return a.square(freq, RATE, 0.5) * 0.7 * env * release(t, 0.03);
        }
        if (instrument == Instrument::Pad) {
            double x = (a.saw(freq * 0.997, RATE) + b.saw(freq * 1.003, RATE) + c.saw(freq * 2.001, RATE) * 0.3) / 2.3;
            double env = std::min(1.0, t / 0.12);
            return lp.run(x, 1400, RATE) * env * release(t, 0.35);
        }
        if (instrument == Instrument::Organ) {
            double x = a.sine(freq, RATE) + 0.5 * b.sine(freq * 2, RATE) + 0.3 * c.sine(freq * 3, RATE);
            return x / 1.8 * std::min(1.0, t / 0.008) * release(t, 0.05);
        }
        if (instrument == Instrument::Pluck) {
            return (a.triangle(freq, RATE) * 0.7 + b.square(freq, RATE, 0.125) * 0.3) * pluck(t, 0.002, 0.12) * release(t, 0.03);
        }
        if (instrument == Instrument::Bell) {
            carrier += freq / RATE;
            modulator += freq * 3.5 / RATE;
            double index = 2.5 * decay(t, 0.3);
            return std::sin(TAU * carrier + index * std::sin(TAU * modulator)) * decay(t, 0.7);
        }
        if (instrument == Instrument::Drums) {
            int kind = int(-freq) - 1;
            switch (kind) {
            case 0: return a.sine(50 + 120 * decay(t, 0.03), RATE) * pluck(t, 0.001, 0.16) * 1.2;   // kick
            case 1: svf.run(noise.next(), 1800, 1.0, RATE);                                         // snare
                return (svf.band * 1.6 * decay(t, 0.09) + 0.4 * a.sine(190, RATE) * decay(t, 0.05));
            case 2: svf.run(noise.next(), 8000, 1.0, RATE); return svf.high * 0.45 * decay(t, 0.025);  // closed hat
            case 3: svf.run(noise.next(), 7000, 1.0, RATE); return svf.high * 0.4 * decay(t, 0.16);    // open hat
            default: svf.run(noise.next(), 1300, 2.0, RATE);                                           // clap
                return svf.band * 2.0 * (decay(t, 0.05) + 0.5 * decay(std::fabs(t - 0.012), 0.01));
            }
        }
        return 0;
    }
    double tail() const {
        if (instrument == Instrument::Drums) return 0.6;
        if (instrument == Instrument::Bell) return 3.0;
        return 0.5;
    }
};

std::vector<float> renderTune(const Tune& tune) {
    const double secondsPerBeat = 60.0 / tune.tempo;
    const size_t frames = size_t(std::llround(tune.beats * secondsPerBeat * RATE));
    std::vector<double> left(frames, 0.0), right(frames, 0.0);
    for (const Voice& v : tune.voices) {
        double gl = v.volume * std::sqrt(0.5 * (1 - v.pan)), gr = v.volume * std::sqrt(0.5 * (1 + v.pan));
        for (double offset = 0; offset < tune.beats - 1e-9; offset += v.length)
            for (const Event& e : v.events)
                for (double note : e.notes) {
                    NoteVoice nv;
                    nv.instrument = instrumentNamed(v.instrument);
                    nv.freq = note < 0 ? note : frequencyOfMidi(note);
                    nv.gate = e.length * secondsPerBeat * 0.92;
                    if (nv.instrument == Instrument::Drums && note >= 0) throw std::runtime_error("drums play k, s, h, o or c");
                    size_t start = size_t(std::llround((offset + e.start) * secondsPerBeat * RATE));
                    size_t count = size_t((nv.gate + nv.tail()) * RATE);
                    for (size_t i = 0; i < count; ++i) {
                        double s = nv.sample(double(i) / RATE);
                        size_t at = (start + i) % frames;
                        left[at] += s * gl;
                        right[at] += s * gr;
                    }
                }
    }
    std::vector<float> out(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        out[2 * i] = float(left[i]);
        out[2 * i + 1] = float(right[i]);
    }
    return out;
}

struct Track {
    const char* source;
    const char* file;
};

const Track TRACKS[3] = {
    {"music/menu.tune", "sfx/music/justtofunk.ogg"},
    {"music/win.tune", "sfx/music/shortage.ogg"},
    {"music/cutscene.tune", "sfx/music/lillychip8.ogg"},
};

}  // namespace

void addMusicJobs(std::vector<Job>& jobs) {
    // Music takes longest: put it first so it starts first.
    for (size_t i = 0; i < 3; ++i) {
        const Track* t = &TRACKS[i];
        jobs.insert(jobs.begin(), Job{t->file, [t, i](Output& out) {
                                          std::vector<float> s = renderTune(parseTune(out.source(t->source)));
                                          normalise(s, 0.8);
                                          out.file(t->file, encodeVorbisBelow(s, 2, RATE, 0.3f, int(2000 + i), 0.95f));
                                      }});
    }
}

}  // namespace assetgen
