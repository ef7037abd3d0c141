/*
 * Computes MD5 over input that arrives in pieces. update collects bytes in buffer and hands each
 * full 64-byte block to transform, which mixes it into state; final pads through update itself and
 * writes state out. keyedMD5 runs the whole sequence on a context of its own.
 */
#include "common/MD5.h"

#include "common/LittleEndian.h"

#include <cstring>

namespace {

// Left rotations, one row for each round of 16 steps, repeating every four steps.
constexpr int kShift[4][4] = {
    {7, 12, 17, 22},
    {5, 9, 14, 20},
    {4, 11, 16, 23},
    {6, 10, 15, 21},
};

// The sine table: floor(abs(sin(i + 1)) * 2^32).
constexpr std::uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// n must be 1 to 31: with 0 the right shift would be by 32, which is undefined.
inline std::uint32_t rotateLeft(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

} // namespace

void MD5::transform(const std::uint8_t block[64]) {
    std::uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = readLE32(block + 4 * i);

    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        const int round = i / 16;
        std::uint32_t f;
        int g;
        switch (round) {
        case 0:
            f = (b & c) | (~b & d);
            g = i;
            break;
        case 1:
            f = (b & d) | (c & ~d);
            // Each round takes all 16 words in another order; here step 16 reads word 1 and step
            // 17 word 6.
            g = (5 * i + 1) % 16;
            break;
        case 2:
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
            break;
        default:
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
            break;
        }
        const std::uint32_t rotated = rotateLeft(a + f + kSine[i] + x[g], kShift[round][i % 4]);
        a = d;
        d = c;
        c = b;
        b = b + rotated;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

void MD5::update(const std::uint8_t* input, std::uint32_t length) {
    // The count is in bits, so dividing by 8 and taking the remainder of 64 gives the bytes
    // waiting in buffer.
    std::uint32_t used = (count[0] >> 3) & 0x3f;
    const std::uint32_t bitsLow = length << 3;
    count[0] += bitsLow;
    // A sum smaller than what was added has wrapped, so one is carried into the high word.
    if (count[0] < bitsLow)
        ++count[1];
    // The three bits that the shift by 3 pushed out of the low word.
    count[1] += length >> 29;

    std::uint32_t i = 0;
    const std::uint32_t room = 64 - used;
    if (length >= room) {
        std::memcpy(buffer + used, input, room);
        transform(buffer);
        // Whole blocks are hashed straight from the input; at most 63 bytes remain for buffer.
        for (i = room; i + 63 < length; i += 64)
            transform(input + i);
        used = 0;
    }
    if (length > i)
        std::memcpy(buffer + used, input + i, length - i);
}

void MD5::final(std::uint8_t digest[16]) {
    std::uint8_t bits[8];
    // The length must be saved before padding, because update counts the padding too.
    writeLE32(bits, count[0]);
    writeLE32(bits + 4, count[1]);

    // Pad with 0x80 and zeros up to 56 bytes mod 64, then the bit count.
    static constexpr std::uint8_t padding[64] = {0x80};
    const std::uint32_t used = (count[0] >> 3) & 0x3f;
    // With 3 bytes waiting, 53 are added; with 60 there is no room for the length, so 60 are added
    // and the padding runs into another block. The 8 length bytes then complete the last block.
    const std::uint32_t padLength = used < 56 ? 56 - used : 120 - used;
    update(padding, padLength);
    update(bits, 8);

    for (int i = 0; i < 4; ++i)
        writeLE32(digest + 4 * i, state[i]);
    std::memset(buffer, 0, sizeof buffer);
}

std::uint8_t* keyedMD5(std::uint32_t key, int length, const void* data, std::uint8_t* digest) {
    MD5 context;
    std::uint8_t keyBytes[4];
    writeLE32(keyBytes, key);
    context.update(keyBytes, 4);
    if (length > 0)
        context.update(static_cast<const std::uint8_t*>(data), static_cast<std::uint32_t>(length));
    context.final(digest);
    return digest;
}
