/*
 * Judges an uploaded record in two stages. check tests the size, the game name and the version,
 * and returns at the first fault without rows. After that checkRow judges the rows one by one: the
 * tag decides first, then checkFields looks at the values, and a refused row changes nothing for
 * the others. The key and the clock are arguments, so the same input gives the same verdict.
 */
#include "server/endpoints/RecordCheck.h"

#include "common/CountryTable.h"
#include "common/HighscoreTag.h"
#include "common/LittleEndian.h"
#include "common/MD5.h"
#include "common/NameCharacters.h"
#include "server/http/ServerLimits.h"

#include <cstring>
#include <string_view>

namespace {

struct ReasonRow {
    RowRefusal refusal;
    const char* word;
};
constexpr ReasonRow REASONS[] = {
    {RowRefusal::None, "none"},
    {RowRefusal::ForgedTag, "forged-tag"},
    {RowRefusal::BadName, "bad-name"},
    {RowRefusal::BadWave, "bad-wave"},
    {RowRefusal::BadDifficulty, "bad-difficulty"},
    {RowRefusal::NegativeScore, "negative-score"},
    {RowRefusal::FutureTime, "future-time"},
    {RowRefusal::EarlyTime, "early-time"},
};

struct FaultRow {
    RecordFault fault;
    const char* word;
};
constexpr FaultRow FAULTS[] = {
    {RecordFault::None, "none"},
    {RecordFault::WrongSize, "wrong-size"},
    {RecordFault::WrongGame, "wrong-game"},
    {RecordFault::WrongVersion, "wrong-version"},
};

// The text of a field that must end in a NUL inside itself; a field
// without one gives an empty text and false.
bool fieldText(const std::uint8_t* field, int size, std::string_view& text) {
    // The search stops at the field's size, so a field without a NUL is not read into its
    // neighbour. A NUL at byte 3 gives a text of 3 characters; one at byte 0 gives an empty text
    // and true. The text points into the record's bytes and must not outlive them.
    const void* end = std::memchr(field, 0, static_cast<std::size_t>(size));
    if (end == nullptr)
        return false;
    text = std::string_view(reinterpret_cast<const char*>(field),
                            static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) - field));
    return true;
}

// Two characters are compared by position, so the code needs no NUL after it.
bool isCountryCode(const char code[2]) {
    for (const CountryRow& row : COUNTRY_TABLE)
        if (row.code[0] == code[0] && row.code[1] == code[1])
            return true;
    return false;
}

// The first check of a row's fields that fails, or None.
RowRefusal checkFields(const CheckedRow& row, bool bNameEnds, std::int64_t now) {
    // The order of these tests decides the reason reported: a row with both a bad name and wave 0
    // is counted as bad-name. A name without its NUL is refused here, since the caller then has an
    // empty text in its place.
    if (!bNameEnds || !NameCharacters::isValidName(row.name))
        return RowRefusal::BadName;
    if (row.entry.wave < RecordCheck::MIN_WAVE || row.entry.wave > RecordCheck::MAX_WAVE)
        return RowRefusal::BadWave;
    if (row.entry.difficulty != 0 && row.entry.difficulty != 1)
        return RowRefusal::BadDifficulty;
    if (row.entry.score < 0)
        return RowRefusal::NegativeScore;
    // The difference is taken only when the row's time is past now. A row ahead by exactly the
    // slack passes; one second more is refused.
    if (row.entry.time > now && row.entry.time - now > ServerLimits::FUTURE_ROW_SLACK_SECONDS)
        return RowRefusal::FutureTime;
    if (row.entry.time < ServerLimits::EARLIEST_ROW_TIME)
        return RowRefusal::EarlyTime;
    return RowRefusal::None;
}

CheckedRow checkRow(const std::uint8_t* bytes, int index, std::uint32_t tagKey, std::int64_t now) {
    CheckedRow row;
    row.index = index;
    row.entry.read(bytes);
    const HighscoreTagKind kind = HighscoreTag::kindOf(row.entry.tag);
    // A default row leaves with the verdict Skipped, an empty name and a zero identity; its other
    // fields are not checked.
    if (kind == HighscoreTagKind::Default)
        return row;

    // The name is read before the tag is verified, so a forged row still carries its name in the
    // result.
    std::string_view name;
    const bool bNameEnds = fieldText(bytes + HighscoreEntry::NAME_OFFSET, HighscoreEntry::NAME_SIZE, name);
    row.name.assign(name);
    if (kind == HighscoreTagKind::Signed) {
        // The tag the row claims becomes its identity before it is verified, so a row refused as
        // forged, or later for its fields, carries that tag too.
        std::memcpy(row.identity.data(), row.entry.tag, row.identity.size());
        if (!HighscoreTag::verify(bytes, tagKey)) {
            row.verdict = RowVerdict::Refused;
            row.refusal = RowRefusal::ForgedTag;
            return row;
        }
    } else {
        // An unsigned row has no tag of its own to tell it by, so the digest of its whole bytes
        // stands in: the same row sent twice gets the same identity, and a change of one byte
        // gives another.
        MD5 digest;
        digest.update(bytes, HighscoreEntry::SIZE);
        digest.final(row.identity.data());
    }
    // A signed row gets here only with a tag that verified, so a forged row with a bad name as
    // well is reported as forged-tag.
    row.refusal = checkFields(row, bNameEnds, now);
    if (row.refusal != RowRefusal::None)
        row.verdict = RowVerdict::Refused;
    else
        row.verdict = kind == HighscoreTagKind::Signed ? RowVerdict::Official : RowVerdict::Unofficial;
    return row;
}

} // namespace

int CheckedRecord::count(RowVerdict verdict) const {
    int n = 0;
    for (const CheckedRow& row : rows)
        n += row.verdict == verdict ? 1 : 0;
    return n;
}

CheckedRecord RecordCheck::check(const std::uint8_t* data, std::size_t size, std::uint32_t tagKey,
                                 std::int64_t now) {
    CheckedRecord record;
    // This must come first: the reads below use fixed offsets and rely on the record having its
    // full size.
    if (data == nullptr || size != static_cast<std::size_t>(RecordLayout::SIZE)) {
        record.fault = RecordFault::WrongSize;
        return record;
    }
    std::string_view text;
    if (!fieldText(data + RecordLayout::GAME_NAME.offset, RecordLayout::GAME_NAME.size, text) ||
        text != RecordLayout::GAME_NAME_TEXT) {
        record.fault = RecordFault::WrongGame;
        return record;
    }
    if (!fieldText(data + RecordLayout::VERSION.offset, RecordLayout::VERSION.size, text) ||
        text != RecordLayout::VERSION_TEXT) {
        record.fault = RecordFault::WrongVersion;
        return record;
    }
    record.installId = readLE32(data + RecordLayout::INSTALL_ID.offset);
    const char* code = reinterpret_cast<const char*>(data + RecordLayout::COUNTRY_CODE.offset);
    // The two bytes are copied by count, not as a C string. Without a match the country keeps its
    // default.
    if (isCountryCode(code))
        record.country.assign(code, 2);
    // The rows are added in record order, refused and skipped ones included, so a row's place in
    // the vector equals its index.
    for (int i = 0; i < RecordLayout::HIGHSCORES; ++i)
        record.rows.push_back(checkRow(data + RecordLayout::rowOffset(i), i, tagKey, now));
    return record;
}

const char* RecordCheck::reasonWord(RowRefusal refusal) {
    for (const ReasonRow& row : REASONS)
        if (row.refusal == refusal)
            return row.word;
    // Reached by a value that has no row in REASONS, so a new RowRefusal needs its word added
    // there.
    return "unknown";
}

const char* RecordCheck::faultWord(RecordFault fault) {
    for (const FaultRow& row : FAULTS)
        if (row.fault == fault)
            return row.word;
    return "unknown";
}
