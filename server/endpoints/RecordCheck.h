#pragma once
// The verdict on one uploaded game record (the 864 bytes of the game's
// GlobalData, laid out as RecordLayout says), field by field, before
// anything of it is kept. The record must name this game and its version.
// Then each of its ten high-score rows gets its own verdict:
//   - a default row (tag all zero) is skipped;
//   - a signed row whose tag is the keyed digest of its bytes is official;
//   - an unsigned row (tag 1 then zeros) is unofficial;
//   - any other tag is forged, and a row whose name is not 1 to 15 of the
//     name characters, whose wave is not 1 to 110, whose difficulty is not
//     0 or 1, whose score is negative, whose time lies before 2000 (the
//     game had no version then) or more than a day past now is refused
//     too, with its reason.
// The install id is taken as it is; a country code that is not one of the
// game's country table reads as "--" (none). Pure: no clock, no store, no
// allocation beyond the result; any thread.
#include "common/HighscoreEntry.h"
#include "common/RecordLayout.h"
#include "common/WaveCount.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class RecordFault {
    None,
    WrongSize,
    WrongGame,
    WrongVersion,
};

enum class RowVerdict {
    Skipped,
    Official,
    Unofficial,
    Refused,
};

// Why a row was refused. Each has a short fixed word (reasonWord) for the
// store's counts and the metrics.
enum class RowRefusal {
    None,
    ForgedTag,
    BadName,
    BadWave,
    BadDifficulty,
    NegativeScore,
    FutureTime,
    EarlyTime,
};

struct CheckedRow {
    int index = 0; // 0 to 9, best first, as in the record
    RowVerdict verdict = RowVerdict::Skipped;
    RowRefusal refusal = RowRefusal::None;
    HighscoreEntry entry;
    // The name up to its NUL; empty when the field has none.
    std::string name;
    // The tag of an official row; the MD5 of the 56 row bytes otherwise.
    std::array<std::uint8_t, 16> identity{};
};

struct CheckedRecord {
    RecordFault fault = RecordFault::None;
    std::uint32_t installId = 0;
    std::string country = "--";
    // All ten rows when the record has no fault, none otherwise.
    std::vector<CheckedRow> rows;

    int count(RowVerdict verdict) const;
};

class RecordCheck {
public:
    static constexpr int MIN_WAVE = 1;
    static constexpr int MAX_WAVE = NUMWAVES;

    // The verdict on size bytes at data, with the tag key the rows must be
    // signed with and the server's clock (seconds since 1970).
    static CheckedRecord check(const std::uint8_t* data, std::size_t size, std::uint32_t tagKey, std::int64_t now);

    static const char* reasonWord(RowRefusal refusal);
    static const char* faultWord(RecordFault fault);
};
