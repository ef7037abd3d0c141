#pragma once
// One named entry of a data archive, as the file manager's directory keeps it.
//
// Archive layout (all integers 32-bit signed, little-endian):
//   0       version (WAD_VERSION)
//   4       entry count N
//   8       N directory records of WAD_RECORD_SIZE bytes, in writing order
//   8+92N   entry data, in directory order
// Record: 80-byte name field (the name, a NUL, random padding 0..254, every
// byte XOR WAD_NAME_MASK), data offset, uncompressed size, stored size. An
// entry is plain exactly when its two sizes are equal; otherwise its data is
// a zlib stream that inflates to the uncompressed size.
#include <cstdint>
#include <string>

constexpr std::int32_t WAD_VERSION = 2;
constexpr int WAD_HEADER_SIZE = 8;
constexpr int WAD_RECORD_SIZE = 92;
constexpr int WAD_NAME_FIELD = 80;
// Names are ASCII, so a masked name starts with a byte whose top bit is set;
// readers unmask exactly then, and read unmasked names as they are.
constexpr std::uint8_t WAD_NAME_MASK = 0xB7;

struct WadEntry {
    std::string name;
    // The archive that holds the entry (in creation mode: that will hold it).
    std::string wadName;
    std::int32_t offset = 0;
    std::int32_t uncompressedSize = 0;
    std::int32_t storedSize = 0;

    bool isCompressed() const { return storedSize != uncompressedSize; }
};
