#pragma once
// The parameters of the score table and of GET /api/v1/scores, read and
// checked in one place: period, country, difficulty, name, around, lang and
// the page cursors after= and before=. A value that cannot be one of them
// is refused with the parameter's name (a 400 with a page); a well-formed
// value that names nothing (a country outside the game's list, a name
// nobody has) is the page's to say. Values; any thread.
#include "server/pages/BoardTypes.h"
#include "server/pages/PageLanguage.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

enum class Period { ALL, MONTH, WEEK };

struct ScoreQuery {
    static constexpr std::size_t NAME_MAX_BYTES = 64;

    Period period = Period::ALL;
    std::string country;        // empty: all; else two upper-case letters or "--"
    int difficulty = -1;        // -1 both
    std::string name;           // only this player's entries (case aside)
    std::string around;         // the page around this player's best entry
    std::optional<BoardPosition> after;  // the page after this entry
    std::optional<BoardPosition> before; // the page before this entry
    const PageLanguage* language = nullptr; // set by ?lang=, else chosen from the request

    // The board of the query for a table seen at time now (UTC seconds).
    BoardKey board(std::int64_t now) const;
};

struct QueryParse {
    std::optional<ScoreQuery> query;
    std::string badParameter; // set when query is not
};

class ScoreQueries {
public:
    using Parameters = std::multimap<std::string, std::string>;
    // The store's key for cursors (Store::cursorKey).
    using CursorKey = std::array<std::uint8_t, 16>;
    // Reads the parameters of a request, its cursors with key; an empty
    // value is as if absent, other parameters are left alone, and a
    // parameter given twice is refused.
    static QueryParse parse(const Parameters& parameters, const CursorKey& key);

    // A cursor as it travels in a link: URL-safe, no padding. It shows the
    // entry's score, wave, time and name (the page shows them too) and
    // hides its install id, enciphered with key.
    static std::string encodeCursor(const BoardPosition& position, const CursorKey& key);
    static std::optional<BoardPosition> decodeCursor(const std::string& text, const CursorKey& key);

    // The period names of the parameter and of the board keys.
    static const char* periodName(Period period);
    static std::string monthOf(std::int64_t time); // "M2025-12"
    static std::string weekOf(std::int64_t time);  // "W2025-12-22", its Monday
};
