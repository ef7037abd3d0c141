/*
 * Turns request parameters into a checked ScoreQuery, or the name of the first one refused, and
 * turns a table position into a cursor text and back. A cursor is four numbers and a player's name
 * joined by dots, with the install id enciphered under the other fields, and the whole written in
 * URL-safe base 64. Decoding therefore has to split the text before it can decipher. Both
 * directions need the same key, and no state outlives a call.
 */
#include "server/pages/ScoreQuery.h"

#include "common/MD5.h"
#include "common/WaveCount.h"
#include "server/UtcTime.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

// A character's place is its 6-bit value; fromBase64Url spells out the same order by ranges, so
// the two change together.
constexpr char CURSOR_ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Bits queue at the low end and leave six at a time, highest first; older ones drift up unread,
// since the mask takes just the six wanted.
std::string base64Url(const std::string& bytes) {
    std::string out;
    unsigned bits = 0;
    int count = 0;
    for (unsigned char c : bytes) {
        bits = (bits << 8) | c;
        count += 8;
        while (count >= 6) {
            count -= 6;
            out += CURSOR_ALPHABET[(bits >> count) & 63];
        }
    }
    // Two or four bits can be left over; zeros fill them up to six. The byte 0x41 gives 16, then
    // 01 padded to 010000, again 16: "QQ".
    if (count > 0)
        out += CURSOR_ALPHABET[(bits << (6 - count)) & 63];
    return out;
}

std::optional<std::string> fromBase64Url(const std::string& text) {
    std::string out;
    unsigned bits = 0;
    int count = 0;
    for (char c : text) {
        int v = -1;
        if (c >= 'A' && c <= 'Z') v = c - 'A';
        else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
        else if (c >= '0' && c <= '9') v = c - '0' + 52;
        else if (c == '-') v = 62;
        else if (c == '_') v = 63;
        if (v < 0)
            return std::nullopt;
        bits = (bits << 6) | unsigned(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return out;
}

// A cursor must not tell who played the entry, since the tables leave the
// install ids out: the install id travels enciphered, by a Feistel network
// over its two 16-bit halves whose rounds are keyed digests (the store's
// cursor key), tweaked by the rest of the cursor, so that one install's
// entries carry unrelated values. A forged cursor deciphers to some install
// id: its page starts at the score, wave and time it names, no more.
constexpr int CIPHER_ROUNDS = 8;
using CursorKey = ScoreQueries::CursorKey;

// The digest takes the key, the round, the half and the tweak in that order. The first three have
// fixed lengths, so a tweak of any length cannot run into them, and the round number makes equal
// halves digest differently in different rounds.
std::uint16_t cipherRound(const CursorKey& key, int round, std::uint16_t half, const std::string& tweak) {
    const std::uint8_t head[3] = {static_cast<std::uint8_t>(round), static_cast<std::uint8_t>(half >> 8),
                                  static_cast<std::uint8_t>(half & 0xFF)};
    MD5 digest;
    digest.update(key.data(), static_cast<std::uint32_t>(key.size()));
    digest.update(head, sizeof head);
    digest.update(reinterpret_cast<const std::uint8_t*>(tweak.data()), static_cast<std::uint32_t>(tweak.size()));
    std::uint8_t out[16];
    digest.final(out);
    return static_cast<std::uint16_t>(out[0] << 8 | out[1]);
}

std::uint32_t encipherInstall(const CursorKey& key, std::uint32_t install, const std::string& tweak) {
    std::uint16_t left = static_cast<std::uint16_t>(install >> 16), right = static_cast<std::uint16_t>(install);
    for (int round = 0; round < CIPHER_ROUNDS; ++round) {
        const std::uint16_t next = static_cast<std::uint16_t>(left ^ cipherRound(key, round, right, tweak));
        left = right;
        right = next;
    }
    return std::uint32_t(left) << 16 | right;
}

// Undoes the rounds last to first: after a round, left holds the old right, which is just what its
// digest was made from. Key and tweak must match those of encipherInstall byte for byte.
std::uint32_t decipherInstall(const CursorKey& key, std::uint32_t hidden, const std::string& tweak) {
    std::uint16_t left = static_cast<std::uint16_t>(hidden >> 16), right = static_cast<std::uint16_t>(hidden);
    for (int round = CIPHER_ROUNDS - 1; round >= 0; --round) {
        const std::uint16_t previous = static_cast<std::uint16_t>(right ^ cipherRound(key, round, left, tweak));
        right = left;
        left = previous;
    }
    return std::uint32_t(left) << 16 | right;
}

// What the install id's cipher is tweaked by: the cursor's other fields.
std::string cursorTweak(const std::string& score, const std::string& wave, const std::string& time,
                        const std::string& name) {
    // The dots keep the fields apart: without them wave 1 at time 23 and wave 12 at time 3 would
    // give one tweak.
    return score + "." + wave + "." + time + "." + name;
}

template <typename T> bool readNumber(const std::string& text, T& value) {
    if (text.empty())
        return false;
    const char* end = text.data() + text.size();
    // from_chars takes no leading space or plus sign and reports overflow in ec; the test of p
    // refuses trailing characters, as in "12x".
    auto [p, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && p == end;
}

// The one value of a parameter; bTwice when it was given more than once.
std::optional<std::string> valueOf(const ScoreQueries::Parameters& parameters, const std::string& name, bool& bTwice) {
    auto range = parameters.equal_range(name);
    if (range.first == range.second)
        return std::nullopt;
    // Set but not cleared here, so the caller starts it at false. The test comes before the one
    // for empty values: period=&period=week counts as given twice.
    if (std::next(range.first) != range.second)
        bTwice = true;
    if (range.first->second.empty())
        return std::nullopt;
    return range.first->second;
}

// The limit counts bytes, not characters, and an empty name passes. Reading bytes as unsigned lets
// through those from 0x80 up, which UTF-8 uses; as signed values they would fall below 0x20.
bool isPlayerName(const std::string& name) {
    if (name.size() > ScoreQuery::NAME_MAX_BYTES)
        return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F)
            return false;
    return true;
}

} // namespace

const char* ScoreQueries::periodName(Period period) {
    switch (period) {
    case Period::MONTH: return "month";
    case Period::WEEK: return "week";
    case Period::ALL: break;
    }
    return "all";
}

std::string ScoreQueries::monthOf(std::int64_t time) { return "M" + UtcTime::date(time).substr(0, 7); }

std::string ScoreQueries::weekOf(std::int64_t time) {
    // Day 0 of the epoch was a Thursday: Monday lies (day + 3) mod 7 days back.
    std::int64_t day = time / 86400 - (time % 86400 < 0 ? 1 : 0);
    // The added 7 keeps the remainder from 0 to 6 before the epoch as well. Day -4, a Sunday,
    // gives -1, then 6, and so its Monday is day -10.
    const std::int64_t back = ((day + 3) % 7 + 7) % 7;
    // A time so far off that its Monday has no second count has no date
    // either: "W-", as the date of any time past the calendar.
    std::int64_t monday = 0;
    if (__builtin_mul_overflow(day - back, std::int64_t{86400}, &monday))
        return "W-";
    return "W" + UtcTime::date(monday);
}

// The period key comes from now, so the same query names another board once the month or week
// turns. "*" stands for all countries, since "--" is a choice of its own.
BoardKey ScoreQuery::board(std::int64_t now) const {
    BoardKey key;
    key.period = period == Period::MONTH ? ScoreQueries::monthOf(now)
                 : period == Period::WEEK ? ScoreQueries::weekOf(now)
                                          : "all";
    key.country = country.empty() ? "*" : country;
    key.difficulty = difficulty;
    return key;
}

std::string ScoreQueries::encodeCursor(const BoardPosition& p, const CursorKey& key) {
    const std::string score = std::to_string(p.score), wave = std::to_string(p.wave), time = std::to_string(p.time);
    const std::uint32_t hidden = encipherInstall(key, p.installId, cursorTweak(score, wave, time, p.name));
    return base64Url(score + "." + wave + "." + time + "." + std::to_string(hidden) + "." + p.name);
}

std::optional<BoardPosition> ScoreQueries::decodeCursor(const std::string& text, const CursorKey& key) {
    // 200 characters carry 150 bytes: a name of 64, and 86 for the numbers and dots.
    if (text.size() > 200)
        return std::nullopt;
    const auto bytes = fromBase64Url(text);
    if (!bytes)
        return std::nullopt;
    std::string fields[4];
    size_t at = 0;
    // Four dots are taken as separators and the rest is the name, which may hold dots itself:
    // "1200.3.50.987.A.B" ends in the name "A.B".
    for (std::string& field : fields) {
        const size_t dot = bytes->find('.', at);
        if (dot == std::string::npos)
            return std::nullopt;
        field = bytes->substr(at, dot - at);
        at = dot + 1;
    }
    BoardPosition p;
    p.name = bytes->substr(at);
    std::uint32_t hidden = 0;
    if (!readNumber(fields[0], p.score) || p.score < 0 || !readNumber(fields[1], p.wave) || p.wave < 1 ||
        p.wave > NUMWAVES || !readNumber(fields[2], p.time) || !readNumber(fields[3], hidden) ||
        !isPlayerName(p.name))
        return std::nullopt;
    p.installId = decipherInstall(key, hidden, cursorTweak(fields[0], fields[1], fields[2], p.name));
    return p;
}

// Stops at the first parameter it refuses. When more than one way to find the page is given,
// before is blamed if both cursors are there, else around if set, else name.
QueryParse ScoreQueries::parse(const Parameters& parameters, const CursorKey& key) {
    QueryParse result;
    ScoreQuery q;
    bool bTwice = false;
    auto refuse = [&](const char* name) {
        result.badParameter = name;
        return result;
    };
    // Duplicates are sought first, so the reads below need not look at bTwice again.
    const char* const known[] = {"period", "country", "difficulty", "name", "around", "after", "before", "lang"};
    for (const char* name : known) {
        valueOf(parameters, name, bTwice);
        if (bTwice)
            return refuse(name);
    }
    if (auto v = valueOf(parameters, "period", bTwice)) {
        if (*v == "month") q.period = Period::MONTH;
        else if (*v == "week") q.period = Period::WEEK;
        else if (*v != "all") return refuse("period");
    }
    if (auto v = valueOf(parameters, "country", bTwice)) {
        std::string code = *v;
        for (char& c : code)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const bool bLetters = code.size() == 2 && std::isupper(static_cast<unsigned char>(code[0])) &&
                              std::isupper(static_cast<unsigned char>(code[1]));
        if (!bLetters && code != "--")
            return refuse("country");
        q.country = code;
    }
    if (auto v = valueOf(parameters, "difficulty", bTwice)) {
        if (*v == "0") q.difficulty = 0;
        else if (*v == "1") q.difficulty = 1;
        else return refuse("difficulty");
    }
    if (auto v = valueOf(parameters, "name", bTwice)) {
        if (!isPlayerName(*v))
            return refuse("name");
        q.name = *v;
    }
    if (auto v = valueOf(parameters, "around", bTwice)) {
        if (!isPlayerName(*v))
            return refuse("around");
        q.around = *v;
    }
    if (auto v = valueOf(parameters, "after", bTwice)) {
        q.after = decodeCursor(*v, key);
        if (!q.after)
            return refuse("after");
    }
    if (auto v = valueOf(parameters, "before", bTwice)) {
        q.before = decodeCursor(*v, key);
        if (!q.before)
            return refuse("before");
    }
    // One way to find the page at a time: a cursor, a player's place, or a name.
    if ((q.after ? 1 : 0) + (q.before ? 1 : 0) + (q.around.empty() ? 0 : 1) + (q.name.empty() ? 0 : 1) > 1)
        return refuse(q.after && q.before ? "before" : !q.around.empty() ? "around" : "name");
    if (auto v = valueOf(parameters, "lang", bTwice)) {
        q.language = PageLanguages::byCode(*v);
        if (!q.language)
            return refuse("lang");
    }
    result.query = q;
    return result;
}
