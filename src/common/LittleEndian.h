#pragma once
// Little-endian fields of the program's file and packet formats, read and
// written byte by byte so that alignment and the host's order never matter.
#include <cstdint>

inline std::uint32_t readLE16(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8;
}

inline std::uint32_t readLE32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

inline std::uint64_t readLE64(const std::uint8_t* p) {
    return std::uint64_t(readLE32(p)) | std::uint64_t(readLE32(p + 4)) << 32;
}

inline void writeLE16(std::uint8_t* p, std::uint32_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}

inline void writeLE32(std::uint8_t* p, std::uint32_t v) {
    writeLE16(p, v);
    writeLE16(p + 2, v >> 16);
}

inline void writeLE64(std::uint8_t* p, std::uint64_t v) {
    writeLE32(p, static_cast<std::uint32_t>(v));
    writeLE32(p + 4, static_cast<std::uint32_t>(v >> 32));
}
