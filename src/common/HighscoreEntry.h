#pragma once
// One row of the high-score table, 56 bytes in the record and in the upload:
//
//   offset  0  16 bytes  tag: all 0 in a default row, byte 0 = 1 in a row
//                        inserted unsigned, a keyed MD5 in a row inserted
//                        signed (see GlobalData::insertHighscore)
//   offset 16  16 bytes  name, NUL-terminated inside the field
//   offset 32   4 bytes  score
//   offset 36   4 bytes  wave reached
//   offset 40   4 bytes  difficulty of the game
//   offset 44   4 bytes  reserved: no table routine writes it, so it stays
//                        with whatever row held it
//   offset 48   8 bytes  time the row was written (seconds since 1970, UTC)
//
// Integers are little-endian and signed. A plain value type.
#include <cstdint>

class HighscoreEntry {
public:
    static constexpr int SIZE = 56;
    static constexpr int TAG_SIZE = 16;
    static constexpr int NAME_SIZE = 16;
    static constexpr int NAME_OFFSET = TAG_SIZE;

    // Writes the row's SIZE bytes at out.
    void write(std::uint8_t* out) const;
    // Reads the row from SIZE bytes at in, as they are: no field is checked.
    void read(const std::uint8_t* in);

    std::uint8_t tag[TAG_SIZE] = {};
    char name[NAME_SIZE] = {};
    std::int32_t score = 0;
    std::int32_t wave = 0;
    std::int32_t difficulty = 0;
    std::uint8_t reserved[4] = {};
    std::int64_t time = 0;
};
