/*
 * Reads ranked boards from SQLite with fixed statements, each prepared, bound, stepped and
 * finalized within one call. Scores and waves are stored negated, so a plain ascending order puts
 * the best entry first and one row comparison finds what lies before or after a position. page()
 * is the base: it reads one entry too many to learn whether more follow, then ranks its entries
 * from the rank of the first. around() joins such a page to the entries from the found one on.
 */
#include "server/pages/SqliteBoards.h"

#include "server/Store.h"

#include <sqlite3.h>

#include <algorithm>
#include <utility>

namespace {

// A prepared statement for one call, finalized on every path out.
class Statement {
public:
    // If preparing fails the constructor throws and the destructor does not run; SQLite has then
    // left the statement null, so there is nothing to finalize.
    Statement(sqlite3* db, const char* sql) : db(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
            fail();
    }
    ~Statement() { sqlite3_finalize(statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters count from 1, while the columns read by integer() and text() count from 0.
    Statement& bind(int at, std::int64_t value) {
        if (sqlite3_bind_int64(statement, at, value) != SQLITE_OK)
            fail();
        return *this;
    }
    // SQLITE_TRANSIENT makes SQLite take its own copy, so the string need not outlive the call.
    Statement& bind(int at, const std::string& value) {
        if (sqlite3_bind_text(statement, at, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT) !=
            SQLITE_OK)
            fail();
        return *this;
    }
    // Binds the board as parameters at, at + 1 and at + 2.
    Statement& bindBoard(int at, const BoardKey& board) {
        return bind(at, board.period).bind(at + 1, board.country).bind(at + 2, board.difficulty);
    }
    // Binds a position as the five sort values from at on.
    Statement& bindPosition(int at, const BoardPosition& p) {
        // Widened before negating, so that even the lowest 32-bit score has a negative that fits.
        // A score of 500 at wave 12 is bound as -500 and -12, and the install id stays positive.
        return bind(at, -std::int64_t(p.score))
            .bind(at + 1, -std::int64_t(p.wave))
            .bind(at + 2, p.time)
            .bind(at + 3, std::int64_t(p.installId))
            .bind(at + 4, p.name);
    }
    // True while there is a row to read, false at the end of the result; any other code throws, so
    // callers never mistake a failure for an empty board.
    bool step() {
        const int rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            fail();
        return false;
    }
    std::int64_t integer(int column) const { return sqlite3_column_int64(statement, column); }
    std::string text(int column) const {
        // The text is fetched before its byte count, because fetching may convert the value and
        // change its length. NULL becomes an empty string.
        const unsigned char* t = sqlite3_column_text(statement, column);
        return t ? std::string(reinterpret_cast<const char*>(t), size_t(sqlite3_column_bytes(statement, column)))
                 : std::string();
    }

private:
    [[noreturn]] void fail() { throw StoreError(std::string("board query: ") + sqlite3_errmsg(db)); }

    sqlite3* db;
    sqlite3_stmt* statement = nullptr;
};


// Reads by column number, so it depends on the order of ENTRY_COLUMNS, which has already turned
// score and wave back to their real signs.
BoardEntry entryRead(const Statement& s) {
    BoardEntry e;
    e.position.score = static_cast<std::int32_t>(s.integer(0));
    e.position.wave = static_cast<std::int32_t>(s.integer(1));
    e.position.time = s.integer(2);
    e.position.installId = static_cast<std::uint32_t>(s.integer(3));
    e.position.name = s.text(4);
    e.difficulty = static_cast<std::int32_t>(s.integer(5));
    e.country = s.text(6);
    return e;
}

} // namespace

// The columns every entry read takes, in this order.
#define ENTRY_COLUMNS "-sort_score, -sort_wave, row_time, install_id, name, row_difficulty, row_country"
// The first three parameters are the board in every statement, as bindBoard(1, ...) expects.
#define BOARD_IS "period = ?1 AND country = ?2 AND difficulty = ?3"
// Row values compare from left to right, so this must list the same columns in the same order as
// the ORDER BY clauses; otherwise a cursor would skip or repeat entries.
#define SORT_KEY "(sort_score, sort_wave, row_time, install_id, name)"

const char* const SqliteBoards::SIZE = "SELECT entries FROM board_sizes WHERE " BOARD_IS;
// Sums a Fenwick prefix: starting at 2147483647 minus the score, each step clears the lowest set
// bit until nothing is left. From 12 it visits nodes 12 and 8. The highest 32-bit score starts at
// 0, visits no node and sums to 0 through coalesce.
const char* const SqliteBoards::SCORED_ABOVE =
    "WITH RECURSIVE nodes (node) AS ("
    "  SELECT 2147483647 - ?4 WHERE 2147483647 - ?4 > 0"
    "  UNION ALL SELECT node - (node & -node) FROM nodes WHERE node - (node & -node) > 0) "
    "SELECT coalesce(sum(entries), 0) FROM board_counts WHERE " BOARD_IS " AND node IN (SELECT node FROM nodes)";
// The equality on sort_score limits the count to the ties; the row comparison then keeps those
// placed strictly earlier, so the entry itself is not counted.
const char* const SqliteBoards::TIED_BEFORE = "SELECT count(*) FROM board_entries WHERE " BOARD_IS
                                              " AND sort_score = ?4 AND " SORT_KEY " < (?4, ?5, ?6, ?7, ?8)";
const char* const SqliteBoards::FIRST = "SELECT " ENTRY_COLUMNS " FROM board_entries WHERE " BOARD_IS
                                        " ORDER BY sort_score, sort_wave, row_time, install_id, name LIMIT ?9";
const char* const SqliteBoards::AFTER = "SELECT " ENTRY_COLUMNS " FROM board_entries WHERE " BOARD_IS " AND " SORT_KEY
                                        " > (?4, ?5, ?6, ?7, ?8) ORDER BY sort_score, sort_wave, row_time, install_id,"
                                        " name LIMIT ?9";
// Unlike AFTER this includes the position itself, which around() needs in order to show the entry
// it found.
const char* const SqliteBoards::FROM = "SELECT " ENTRY_COLUMNS " FROM board_entries WHERE " BOARD_IS " AND " SORT_KEY
                                       " >= (?4, ?5, ?6, ?7, ?8) ORDER BY sort_score, sort_wave, row_time, install_id,"
                                       " name LIMIT ?9";
// Runs backwards so that LIMIT keeps the entries nearest the cursor; page() turns them round
// again.
const char* const SqliteBoards::BEFORE = "SELECT " ENTRY_COLUMNS " FROM board_entries WHERE " BOARD_IS " AND " SORT_KEY
                                         " < (?4, ?5, ?6, ?7, ?8) ORDER BY sort_score DESC, sort_wave DESC,"
                                         " row_time DESC, install_id DESC, name DESC LIMIT ?9";
// INDEXED BY makes preparing fail when that index cannot be used, rather than letting the query
// fall back to another plan. NOCASE ignores the case of ASCII letters only.
const char* const SqliteBoards::NAMED = "SELECT " ENTRY_COLUMNS " FROM board_entries INDEXED BY board_entries_by_name"
                                        " WHERE " BOARD_IS " AND name = ?4 COLLATE NOCASE"
                                        " ORDER BY sort_score, sort_wave, row_time, install_id LIMIT ?5";
const char* const SqliteBoards::ENTRY = "SELECT " ENTRY_COLUMNS " FROM board_entries WHERE " BOARD_IS
                                        " AND install_id = ?4 AND name = ?5";

std::optional<BoardPosition> SqliteBoards::entryOf(const BoardKey& board, std::uint32_t installId,
                                                   const std::string& name) {
    Statement s(db, ENTRY);
    s.bindBoard(1, board).bind(4, std::int64_t(installId)).bind(5, name);
    if (!s.step())
        return std::nullopt;
    return entryRead(s).position;
}

std::int64_t SqliteBoards::size(const BoardKey& board) {
    Statement s(db, SIZE);
    s.bindBoard(1, board);
    // A board with no row in board_sizes counts as empty.
    return s.step() ? s.integer(0) : 0;
}

std::int64_t SqliteBoards::rankOf(const BoardKey& board, const BoardPosition& position) {
    // The entries that score more: the Fenwick prefix below the position's node.
    Statement above(db, SCORED_ABOVE);
    // An aggregate without GROUP BY yields exactly one row, so the results of both step() calls
    // need no check.
    above.bindBoard(1, board).bind(4, std::int64_t(position.score));
    above.step();
    // Those of the same score placed before it.
    Statement tied(db, TIED_BEFORE);
    tied.bindBoard(1, board).bindPosition(4, position);
    tied.step();
    // With 4 entries scoring more and 2 ties placed earlier the rank is 7. The position need not
    // be on the board.
    return 1 + above.integer(0) + tied.integer(0);
}

BoardPage SqliteBoards::page(const BoardKey& board, const std::optional<BoardPosition>& after,
                             const std::optional<BoardPosition>& before, int limit) {
    BoardPage page;
    // When both cursors are given, before wins.
    const bool bBackwards = before.has_value();
    // One entry more than the page shows tells whether the board goes on.
    const char* sql = bBackwards ? BEFORE : after ? AFTER : FIRST;
    Statement s(db, sql);
    // The limit is always parameter 9, also in FIRST, which leaves 4 to 8 out.
    s.bindBoard(1, board).bind(9, std::int64_t(limit) + 1);
    if (bBackwards)
        s.bindPosition(4, *before);
    else if (after)
        s.bindPosition(4, *after);
    while (s.step())
        page.entries.push_back(entryRead(s));
    const bool bMore = page.entries.size() > size_t(limit);
    // The extra entry is the one farthest from the cursor. It must go before the reversal, which
    // would move it to the front.
    if (bMore)
        page.entries.pop_back();
    if (bBackwards)
        std::reverse(page.entries.begin(), page.entries.end());
    // Going back, the entry of the cursor follows the page; going on, the
    // board goes on when it held one entry more.
    page.bMoreAfter = bBackwards ? !page.entries.empty() : bMore;
    // The entries are neighbours on the board, so one rank query is enough and the others count up
    // from it.
    if (!page.entries.empty()) {
        const std::int64_t first = rankOf(board, page.entries.front().position);
        for (size_t i = 0; i < page.entries.size(); ++i)
            page.entries[i].rank = first + std::int64_t(i);
        page.bMoreBefore = first > 1;
    } else {
        // A cursor past either end: the page says so and links back.
        page.bMoreBefore = after.has_value();
    }
    return page;
}

std::optional<BoardPage> SqliteBoards::around(const BoardKey& board, const std::string& name, int limit,
                                              BoardPosition& found) {
    Statement s(db, NAMED);
    s.bindBoard(1, board).bind(4, name).bind(5, 1);
    // The query puts the best entry first, so a single row is enough to settle whom the page is
    // built around.
    if (!s.step())
        return std::nullopt;
    found = entryRead(s).position;
    // Half a page before it, it and the rest after it; a board short on one
    // side gives the other more.
    BoardPage from;
    {
        Statement at(db, FROM);
        at.bindBoard(1, board).bindPosition(4, found).bind(9, std::int64_t(limit) + 1);
        while (at.step())
            from.entries.push_back(entryRead(at));
    }
    // With limit 10 this is 6, the found entry among them, which leaves 4 before it. If only 2
    // entries remain from the found one on, wantBefore grows to 8.
    const int wantAfter = limit - (limit - 1) / 2;
    const int wantBefore = limit - std::min(int(from.entries.size()), wantAfter);
    BoardPage result = page(board, std::nullopt, found, wantBefore);
    // If the board had only 1 entry before, limit 10 leaves room for 9 here. Up to 11 were read
    // above, enough to fill that room and still tell whether more follow.
    const int roomAfter = limit - int(result.entries.size());
    result.bMoreAfter = int(from.entries.size()) > roomAfter;
    from.entries.resize(std::min(from.entries.size(), size_t(roomAfter)));
    for (BoardEntry& e : from.entries)
        result.entries.push_back(std::move(e));
    // Ranks the joined page afresh, as the entries from FROM have none yet. It needs at least one
    // entry, so limit must be 1 or more.
    const std::int64_t first = rankOf(board, result.entries.front().position);
    for (size_t i = 0; i < result.entries.size(); ++i)
        result.entries[i].rank = first + std::int64_t(i);
    result.bMoreBefore = first > 1;
    return result;
}

BoardPage SqliteBoards::named(const BoardKey& board, const std::string& name, int limit) {
    Statement s(db, NAMED);
    s.bindBoard(1, board).bind(4, name).bind(5, std::int64_t(limit));
    BoardPage page;
    while (s.step())
        page.entries.push_back(entryRead(s));
    // Entries of one name may lie far apart on the board, so each needs its own rank query.
    for (BoardEntry& e : page.entries)
        e.rank = rankOf(board, e.position);
    return page;
}
