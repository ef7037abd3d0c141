#pragma once
// The MD5 message digest (RFC 1321) and the keyed digest that seals the
// persistent records and tags high-score rows. MD5 here is an integrity check
// against casual editing, not a defence against a determined forger.
#include <cstdint>

// One running digest. A fresh object starts from the standard chaining words
// with nothing hashed; update() takes any number of bytes in any number of
// calls, final() pads, writes the 16-byte digest and leaves the object spent.
class MD5 {
public:
    void update(const std::uint8_t* input, std::uint32_t length);
    void final(std::uint8_t digest[16]);

    // Bits hashed so far, low word first.
    std::uint32_t count[2] = {0, 0};
    std::uint32_t state[4] = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u};
    std::uint8_t buffer[64] = {};

private:
    void transform(const std::uint8_t block[64]);
};

// MD5 of the key's four bytes (little-endian) followed by length bytes of
// data; a length of 0 or less hashes the key alone. Writes and returns digest.
std::uint8_t* keyedMD5(std::uint32_t key, int length, const void* data, std::uint8_t* digest);
