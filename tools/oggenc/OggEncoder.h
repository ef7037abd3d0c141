#pragma once
// Ogg Vorbis encoding in memory, shared by the asset generator (the game's
// sounds and music) and the tests (their tones).
#include <cstdint>
#include <vector>

// Encodes interleaved float samples (-1..1) as Ogg Vorbis (VBR quality
// -0.1 .. 1.0). serial fixes the Ogg stream serial number, so the output is
// the same on every run, and files of different serials can be chained;
// encoder names the program in the file's comment. Throws std::runtime_error
// when the encoder refuses the settings.
std::vector<uint8_t> encodeVorbis(const std::vector<float>& samples, int channels, int rate, float quality, int serial,
                                  const char* encoder);
