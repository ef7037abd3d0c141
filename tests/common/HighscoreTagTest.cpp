/*
 * Checks the 16-byte tag at the front of a stored highscore row: how its bytes are classed, what
 * signing writes there and when verifying fails. The signing tests start from the same serialised
 * sample row, sign it in place with the default key and then verify it, unchanged or altered. Each
 * test builds its own row, so none depends on another having run.
 */
#include "common/HighscoreTag.h"
#include "common/MD5.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

using Row = std::array<std::uint8_t, HighscoreEntry::SIZE>;

Row sampleRow() {
    HighscoreEntry entry;
    std::strcpy(entry.name, "Ann");
    entry.score = 123456;
    entry.wave = 42;
    entry.difficulty = 1;
    entry.time = 1700000000;
    Row row{};
    entry.write(row.data());
    return row;
}

} // namespace

// Array bytes that are not listed become zero, so {1} is a 1 followed by fifteen zeros. The same
// leading 1 with a nonzero last byte counts as Signed, so byte 0 alone does not settle the kind.
TEST(HighscoreTag, TheTagShowsItsKind) {
    const struct {
        std::array<std::uint8_t, 16> tag;
        HighscoreTagKind kind;
    } cases[] = {
        {{}, HighscoreTagKind::Default},
        {{1}, HighscoreTagKind::Unsigned},
        {{2}, HighscoreTagKind::Signed},
        {{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, HighscoreTagKind::Signed},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, HighscoreTagKind::Signed},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HighscoreTag::kindOf(c.tag.data()), c.kind) << int(c.tag[0]) << ".." << int(c.tag[15]);
}

TEST(HighscoreTag, ASignedRowCarriesTheKeyedDigestOfItsBytesWithTheTagZero) {
    Row row = sampleRow();
    std::uint8_t expected[16];
    // The expected digest has to be taken before row[0] is overwritten, because it stands for the
    // row with its tag still zero.
    keyedMD5(DEFAULT_HIGHSCORE_TAG_KEY, HighscoreEntry::SIZE, row.data(), expected);
    row[0] = 0xAB; // whatever the tag held before is not hashed
    HighscoreTag::sign(row.data(), DEFAULT_HIGHSCORE_TAG_KEY);
    EXPECT_EQ(std::memcmp(row.data(), expected, 16), 0);
    EXPECT_TRUE(HighscoreTag::verify(row.data(), DEFAULT_HIGHSCORE_TAG_KEY));
    EXPECT_FALSE(HighscoreTag::verify(row.data(), DEFAULT_HIGHSCORE_TAG_KEY + 1)) << "another key";
}

TEST(HighscoreTag, AChangeToAnyByteOfASignedRowBreaksItsTag) {
    Row signedRow = sampleRow();
    HighscoreTag::sign(signedRow.data(), DEFAULT_HIGHSCORE_TAG_KEY);
    // The loop runs over the tag as well as the data: a flip in bytes 0 to 15 alters the stored
    // digest, a later one alters what is hashed. Each round starts from a fresh copy, so exactly
    // one bit differs.
    for (std::size_t at = 0; at < signedRow.size(); ++at) {
        Row changed = signedRow;
        changed[at] ^= 0x01;
        EXPECT_FALSE(HighscoreTag::verify(changed.data(), DEFAULT_HIGHSCORE_TAG_KEY)) << "byte " << at;
    }
}
