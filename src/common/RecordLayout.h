#pragma once
// Where the fields that leave the game lie in its 864-byte record: the
// header that names the game and its version, the install id, the chosen
// country and the ten high-score rows. The game's own record (GlobalData)
// lays out its fields with these spans, and the score server reads an
// uploaded record with the same ones, so the two can never disagree. All
// integers are little-endian; the texts end in a NUL inside their field,
// except the country code, which is two letters ("--" for none) and no NUL.
#include "common/FieldSpan.h"
#include "common/HighscoreEntry.h"

struct RecordLayout {
    static constexpr int SIZE = 864;
    static constexpr int HIGHSCORES = 10;

    static constexpr FieldSpan GAME_NAME{0, 32};
    static constexpr FieldSpan VERSION{32, 16};
    static constexpr FieldSpan RESERVED1{48, 32};
    // Unsigned; never 0 once the game has loaded its record.
    static constexpr FieldSpan INSTALL_ID{80, 4};
    static constexpr FieldSpan COUNTRY_CODE{84, 2};
    static constexpr FieldSpan UNUSED86{86, 2};
    // HIGHSCORES rows of HighscoreEntry::SIZE bytes, best first.
    static constexpr FieldSpan HIGHSCORE_TABLE{88, HIGHSCORES * HighscoreEntry::SIZE};

    // What the game writes into its name and version fields: the stem of its
    // file names and the version of its record files.
    static constexpr char GAME_NAME_TEXT[] = "Tovmira";
    static constexpr char VERSION_TEXT[] = "2.90";

    // The offset of high-score row i (0 to HIGHSCORES - 1) in the record.
    static constexpr int rowOffset(int i) { return HIGHSCORE_TABLE.offset + i * HighscoreEntry::SIZE; }
};

static_assert(RecordLayout::HIGHSCORE_TABLE.offset + RecordLayout::HIGHSCORE_TABLE.size < RecordLayout::SIZE);
static_assert(sizeof RecordLayout::GAME_NAME_TEXT <= RecordLayout::GAME_NAME.size &&
              sizeof RecordLayout::VERSION_TEXT <= RecordLayout::VERSION.size);
