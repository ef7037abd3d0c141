#pragma once
// Writes one data archive from a list of named files. Shared by the file
// manager's creation mode and the packer tool, so both produce the same bytes:
// the name padding comes from the engine generator's step on a state of its
// own, started at a fixed value for each archive, so the same files in the
// same order give the same archive and the engine's sequence is untouched.
// An entry is stored compressed only when zlib saves more than five percent.
// The archive is written to a temporary file and renamed into place, so a
// failed run never leaves a half-written archive under the real name.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class WadWriter {
public:
    struct Source {
        std::string name; // the entry name, '/' separated
        std::string path; // where the reader callback finds the bytes
    };
    // Reads one source whole into out; false when it cannot be read.
    using ReadSource = std::function<bool(const Source& source, std::vector<std::uint8_t>& out)>;
    // Receives each progress line (without the "function(): " prefix).
    using LogLine = std::function<void(const std::string& line)>;

    static constexpr std::uint32_t PADDING_SEED = 0x7A11u;

    // Null when the reader can read the name back; otherwise why not (empty,
    // longer than 79 bytes, a NUL inside, or a first byte with the top bit set,
    // which would defeat the mask test).
    static const char* checkName(const std::string& name);

    // Whether a file of uncompressedSize bytes is stored compressed when zlib
    // makes compressedSize of it: only when that saves more than 5 %.
    static bool worthCompressing(std::size_t compressedSize, std::size_t uncompressedSize);

    // Writes the archive wadName from sources in the given order. Returns
    // false with error set when a name cannot be stored, is repeated, a source
    // cannot be read, or the archive cannot be written. A failure of zlib
    // itself while compressing is fatal.
    static bool write(const std::string& wadName, const std::vector<Source>& sources, bool bCompress,
                      const ReadSource& readSource, const LogLine& logLine, std::string& error);
};
