#pragma once
// The tag in the first 16 bytes of a high-score row (HighscoreEntry): all
// zero in a default row, a 1 and fifteen zeros in a row entered unsigned
// (a game with cheats allowed), and in a signed row the keyed MD5 of the
// row's 56 bytes taken while the tag bytes were still zero. The game signs
// its rows here and the score server checks them here, with the same key.
//
// The key ships with the game in a readable file, so a tag only marks a row
// as unchanged since a program that knows the key wrote it; it proves
// nothing about who that was. Pure functions; any thread.
#include "common/HighscoreEntry.h"

#include <cstdint>

// The key of the row digest unless a configuration names another: the
// game's static configuration ("highscoreTagKey") and the server's
// --tag-key both default to it.
inline constexpr std::uint32_t DEFAULT_HIGHSCORE_TAG_KEY = 795685317u;

enum class HighscoreTagKind {
    Default,  // all zero: a row of the default table
    Unsigned, // 1 then zeros
    Signed,   // anything else: a digest, to be checked
};

class HighscoreTag {
public:
    // The kind the tag bytes at tag (TAG_SIZE of them) show.
    static HighscoreTagKind kindOf(const std::uint8_t* tag);
    // Writes the digest of the row's SIZE bytes at row into its tag: the
    // tag is zeroed first, then hashed with the rest of the row.
    static void sign(std::uint8_t* row, std::uint32_t key);
    // True when the tag of the row's SIZE bytes at row is the digest that
    // sign would write with key.
    static bool verify(const std::uint8_t* row, std::uint32_t key);
};
