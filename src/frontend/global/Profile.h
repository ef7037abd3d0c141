#pragma once
// One player profile, 20 bytes in the profiles file:
//
//   offset  0  16 bytes  name, NUL-terminated inside the field; empty marks
//                        a free slot; the bytes after the NUL mean nothing
//   offset 16   4 bytes  id, unsigned little-endian, drawn when the profile
//                        is made
//
// A plain value type.
#include <cstdint>

class Profile {
public:
    static constexpr int SIZE = 20;
    static constexpr int NAME_SIZE = 16;

    // An empty name and a random id (randomProfileId).
    Profile();

    // Writes the profile's SIZE bytes at out.
    void write(std::uint8_t* out) const;
    // Reads the profile from SIZE bytes at in, as they are: nothing is checked.
    void read(const std::uint8_t* in);

    char name[NAME_SIZE] = {};
    std::uint32_t id = 0;
};

// A new profile's id, drawn like randomUint32.
std::uint32_t randomProfileId();
