/*
 * Checks MD5 digests against published values and against each other when the same text arrives in
 * pieces of different sizes, then checks the keyed variant. The plain tests go through md5Hex,
 * which feeds a new context and finishes it once; the keyed tests call keyedMD5 directly. Both
 * compare digests as lowercase hex text.
 */
#include "common/MD5.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Each byte gives exactly two digits, zero-padded, so 0x0c becomes "0c" and the result has 32
// characters. The third char of the buffer holds the terminator.
std::string hex(const std::uint8_t digest[16]) {
    std::string s;
    char two[3];
    for (int i = 0; i < 16; ++i) {
        std::snprintf(two, sizeof two, "%02x", digest[i]);
        s += two;
    }
    return s;
}

// The chunk must be above zero, or the loop would never advance. The last piece may be shorter: 80
// characters in chunks of 63 go in as 63 and 17. An empty text makes no update call, so its digest
// comes from finishing an untouched context.
std::string md5Hex(const std::string& text, size_t chunk) {
    MD5 context;
    for (size_t i = 0; i < text.size(); i += chunk) {
        const size_t n = std::min(chunk, text.size() - i);
        context.update(reinterpret_cast<const std::uint8_t*>(text.data() + i), static_cast<std::uint32_t>(n));
    }
    std::uint8_t digest[16];
    context.final(digest);
    return hex(digest);
}

struct Vector {
    const char* text;
    const char* digest;
};

// The test suite of RFC 1321, appendix A.5.
constexpr Vector kRfcVectors[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

} // namespace

TEST(MD5, MatchesTheRfcTestSuiteWhateverTheUpdateChunking) {
    // Chunk sizes that cross the 64-byte block boundary in every way.
    for (size_t chunk : {size_t(1), size_t(3), size_t(63), size_t(64), size_t(65), size_t(1000)})
        for (const Vector& v : kRfcVectors)
            EXPECT_EQ(md5Hex(v.text, chunk), v.digest) << "\"" << v.text << "\" in chunks of " << chunk;
}

// Padding adds one marker byte and an eight-byte length: 55 + 9 fills a 64-byte block exactly,
// while 56 spills into a second one. Running up to 130 meets the same edge again a block later, at
// 119 and 120.
TEST(MD5, PaddingAtEveryLengthAroundTheBlockEnd) {
    // Lengths 55, 56 and 64 need one or two padding blocks; compare one-shot
    // with byte-at-a-time, and with a known digest of 56 'a's.
    for (size_t n = 50; n <= 130; ++n) {
        std::string text(n, 'a');
        EXPECT_EQ(md5Hex(text, n), md5Hex(text, 1)) << n;
    }
    EXPECT_EQ(md5Hex(std::string(56, 'a'), 56), "3b0c8ac703f828b04c6c197006d17218");
}

TEST(KeyedMD5, HashesTheKeyLittleEndianBeforeTheData) {
    std::uint8_t digest[16];
    // The call returns the digest buffer it was given, and null data is accepted when the length
    // is zero.
    EXPECT_EQ(keyedMD5(0, 0, nullptr, digest), digest);
    EXPECT_EQ(hex(digest), "f1d3ff8443297732862df21dc4e57262"); // four zero bytes
    // A negative length hashes the key alone, giving the same digest as length zero.
    keyedMD5(0, -5, "ignored", digest);
    EXPECT_EQ(hex(digest), "f1d3ff8443297732862df21dc4e57262");
    keyedMD5(0x12345678, 3, "abc", digest);
    EXPECT_EQ(hex(digest), "5a035b41f39449760a0c6a01e4060c62"); // 78 56 34 12 'a' 'b' 'c'
}
