/*
 * Classifies, writes and checks row tags. verify signs a copy of the row again and compares the
 * tags, so it follows any change to sign.
 */
#include "common/HighscoreTag.h"

#include "common/MD5.h"

#include <cstring>

HighscoreTagKind HighscoreTag::kindOf(const std::uint8_t* tag) {
    bool bRestZero = true;
    for (int i = 1; i < HighscoreEntry::TAG_SIZE; ++i)
        bRestZero = bRestZero && tag[i] == 0;
    if (bRestZero && tag[0] == 0)
        return HighscoreTagKind::Default;
    if (bRestZero && tag[0] == 1)
        return HighscoreTagKind::Unsigned;
    return HighscoreTagKind::Signed;
}

void HighscoreTag::sign(std::uint8_t* row, std::uint32_t key) {
    // The old tag must not enter the digest, or verify could not reproduce it from a row already
    // signed.
    std::memset(row, 0, HighscoreEntry::TAG_SIZE);
    std::uint8_t digest[HighscoreEntry::TAG_SIZE];
    keyedMD5(key, HighscoreEntry::SIZE, row, digest);
    std::memcpy(row, digest, sizeof digest);
}

bool HighscoreTag::verify(const std::uint8_t* row, std::uint32_t key) {
    // sign overwrites the tag, so it works on a copy.
    std::uint8_t resigned[HighscoreEntry::SIZE];
    std::memcpy(resigned, row, sizeof resigned);
    sign(resigned, key);
    return std::memcmp(resigned, row, HighscoreEntry::TAG_SIZE) == 0;
}
