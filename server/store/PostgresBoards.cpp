#include "server/store/PostgresBoards.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

namespace {

using Param = PostgresPool::Param;

// The boards' statements, written with numbered parameters ?N: ?1-?3 the
// board, ?4-?8 a position's sort values (or ?4 a score, a name), ?9 (?5) a
// limit. Each is a search of one of the boards' indexes.
#define ENTRY_COLUMNS "-sort_score, -sort_wave, row_time, install_id, name, row_difficulty, row_country"
#define BOARD_IS "period = ?1 AND country = ?2 AND difficulty = ?3"
#define SORT_KEY "(sort_score, sort_wave, row_time, install_id, name)"

// A board's size and its counts are the sums of their shards.
constexpr char SIZE[] = "SELECT coalesce(sum(entries), 0) FROM board_sizes WHERE " BOARD_IS;
// The entries that score more: the Fenwick prefix below the score's node,
// each node looked up on its own. As "node IN (nodes)" the planner, with no
// statistics yet for a young table, took the board's counts for one row and
// scanned them all against the list, a cost that grew with the board.
constexpr char SCORED_ABOVE[] =
    "WITH RECURSIVE nodes (node) AS ("
    "  SELECT 2147483647 - ?4 WHERE 2147483647 - ?4 > 0"
    "  UNION ALL SELECT node - (node & -node) FROM nodes WHERE node - (node & -node) > 0) "
    "SELECT coalesce(sum(counted.entries), 0) FROM nodes, LATERAL ("
    "  SELECT sum(entries) AS entries FROM board_counts WHERE " BOARD_IS
    "  AND board_counts.node = nodes.node) counted";
// Those of the same score placed before a position.
constexpr char TIED_BEFORE[] = "SELECT count(*) FROM board_entries WHERE " BOARD_IS
                               " AND sort_score = ?4 AND " SORT_KEY " < (?4, ?5, ?6, ?7, ?8)";
constexpr char FIRST[] = "SELECT " ENTRY_COLUMNS " FROM board_entries WHERE " BOARD_IS
                         " ORDER BY sort_score, sort_wave, row_time, install_id, name LIMIT ?9";
constexpr char AFTER[] =
    "SELECT " ENTRY_COLUMNS " FROM board_entries WHERE " BOARD_IS " AND " SORT_KEY
    " > (?4, ?5, ?6, ?7, ?8) ORDER BY sort_score, sort_wave, row_time, install_id, name LIMIT ?9";
constexpr char FROM[] =
    "SELECT " ENTRY_COLUMNS " FROM board_entries WHERE " BOARD_IS " AND " SORT_KEY
    " >= (?4, ?5, ?6, ?7, ?8) ORDER BY sort_score, sort_wave, row_time, install_id, name LIMIT ?9";
constexpr char BEFORE[] = "SELECT " ENTRY_COLUMNS " FROM board_entries WHERE " BOARD_IS " AND " SORT_KEY
                          " < (?4, ?5, ?6, ?7, ?8) ORDER BY sort_score DESC, sort_wave DESC,"
                          " row_time DESC, install_id DESC, name DESC LIMIT ?9";
constexpr char ENTRY[] =
    "SELECT " ENTRY_COLUMNS " FROM board_entries WHERE " BOARD_IS " AND install_id = ?4 AND name = ?5";

void addBoard(std::vector<Param>& params, const BoardKey& board) {
    params.push_back(Param::of(board.period));
    params.push_back(Param::of(board.country));
    params.push_back(Param::of(board.difficulty));
}

// The five sort values of a position, as ?4-?8.
void addPosition(std::vector<Param>& params, const BoardPosition& p) {
    params.push_back(Param::of(-std::int64_t(p.score)));
    params.push_back(Param::of(-std::int64_t(p.wave)));
    params.push_back(Param::of(p.time));
    params.push_back(Param::of(std::int64_t(p.installId)));
    params.push_back(Param::of(p.name));
}

BoardEntry entryRead(const PostgresPool::Result& r, int row) {
    BoardEntry e;
    e.position.score = static_cast<std::int32_t>(r.integer(row, 0));
    e.position.wave = static_cast<std::int32_t>(r.integer(row, 1));
    e.position.time = r.integer(row, 2);
    e.position.installId = static_cast<std::uint32_t>(r.integer(row, 3));
    e.position.name = r.text(row, 4);
    e.difficulty = static_cast<std::int32_t>(r.integer(row, 5));
    e.country = r.text(row, 6);
    return e;
}

// A statement above for PostgreSQL: its ?N become $M numbered in
// the order they first appear (PostgreSQL wants each parameter it is sent
// used), and which N each M takes.
struct Converted {
    std::string sql;
    std::vector<int> numbers;
};

Converted convert(const char* sql) {
    Converted c;
    for (const char* at = sql; *at;) {
        if (*at == '?' && std::isdigit(static_cast<unsigned char>(at[1]))) {
            int n = 0;
            for (++at; std::isdigit(static_cast<unsigned char>(*at)); ++at)
                n = n * 10 + (*at - '0');
            auto found = std::find(c.numbers.begin(), c.numbers.end(), n);
            if (found == c.numbers.end()) {
                c.numbers.push_back(n);
                found = c.numbers.end() - 1;
            }
            c.sql += "$" + std::to_string(found - c.numbers.begin() + 1);
        } else {
            c.sql += *at++;
        }
    }
    return c;
}

struct Statements {
    Converted size = convert(SIZE);
    Converted scoredAbove = convert(SCORED_ABOVE);
    Converted tiedBefore = convert(TIED_BEFORE);
    Converted first = convert(FIRST);
    Converted after = convert(AFTER);
    Converted from = convert(FROM);
    Converted before = convert(BEFORE);
    Converted entry = convert(ENTRY);
    Converted named = convert(PostgresBoards::NAMED);
};
const Statements& statements() {
    static const Statements made;
    return made;
}

// Runs a statement with its parameters given by SQLite number (from 1).
PostgresPool::Result run(PostgresPool::Lease& lease, const Converted& c, const std::vector<Param>& byNumber) {
    std::vector<Param> params;
    for (int n : c.numbers)
        params.push_back(n >= 1 && n <= static_cast<int>(byNumber.size()) ? byNumber[static_cast<std::size_t>(n - 1)]
                                                                         : Param::null());
    return lease.exec(c.sql, params);
}

// The parameters of a board and a position (?1-?8) and a limit (?9).
std::vector<Param> boardAndPosition(const BoardKey& board, const std::optional<BoardPosition>& position, int limit) {
    std::vector<Param> params;
    addBoard(params, board);
    if (position) {
        addPosition(params, *position);
    } else {
        for (int i = 0; i < 5; ++i)
            params.push_back(Param::null());
    }
    params.push_back(Param::of(std::int64_t(limit)));
    return params;
}

} // namespace

// A name's entries, its case set aside by lower() (the index
// board_entries_by_name holds lower(name)).
const char* const PostgresBoards::NAMED =
    "SELECT -sort_score, -sort_wave, row_time, install_id, name, row_difficulty, row_country FROM board_entries"
    " WHERE period = ?1 AND country = ?2 AND difficulty = ?3 AND lower(name) = lower(?4)"
    " ORDER BY sort_score, sort_wave, row_time, install_id LIMIT ?5";

std::optional<BoardPosition> PostgresBoards::entryOf(const BoardKey& board, std::uint32_t installId,
                                                     const std::string& name) {
    std::vector<Param> params;
    addBoard(params, board);
    params.push_back(Param::of(std::int64_t(installId)));
    params.push_back(Param::of(name));
    const PostgresPool::Result r = run(lease, statements().entry, params);
    if (r.rows() == 0)
        return std::nullopt;
    return entryRead(r, 0).position;
}

std::int64_t PostgresBoards::size(const BoardKey& board) {
    std::vector<Param> params;
    addBoard(params, board);
    const PostgresPool::Result r = run(lease, statements().size, params);
    return r.rows() ? r.integer(0, 0) : 0;
}

std::int64_t PostgresBoards::rankOf(const BoardKey& board, const BoardPosition& position) {
    std::vector<Param> above;
    addBoard(above, board);
    above.push_back(Param::of(std::int64_t(position.score)));
    const std::vector<Param> tied = boardAndPosition(board, position, 0);
    return 1 + run(lease, statements().scoredAbove, above).integer(0, 0) +
           run(lease, statements().tiedBefore, tied).integer(0, 0);
}

// A page: one index range, one entry more than it shows telling whether the board goes on.
BoardPage PostgresBoards::page(const BoardKey& board, const std::optional<BoardPosition>& after,
                               const std::optional<BoardPosition>& before, int limit) {
    BoardPage page;
    const bool bBackwards = before.has_value();
    const Converted& sql = bBackwards ? statements().before : after ? statements().after : statements().first;
    const PostgresPool::Result r = run(lease, sql, boardAndPosition(board, bBackwards ? before : after, limit + 1));
    for (int i = 0; i < r.rows(); ++i)
        page.entries.push_back(entryRead(r, i));
    const bool bMore = page.entries.size() > size_t(limit);
    if (bMore)
        page.entries.pop_back();
    if (bBackwards)
        std::reverse(page.entries.begin(), page.entries.end());
    page.bMoreAfter = bBackwards ? !page.entries.empty() : bMore;
    if (!page.entries.empty()) {
        const std::int64_t first = rankOf(board, page.entries.front().position);
        for (size_t i = 0; i < page.entries.size(); ++i)
            page.entries[i].rank = first + std::int64_t(i);
        page.bMoreBefore = first > 1;
    } else {
        page.bMoreBefore = after.has_value();
    }
    return page;
}

std::optional<BoardPage> PostgresBoards::around(const BoardKey& board, const std::string& name, int limit,
                                                BoardPosition& found) {
    std::vector<Param> byName;
    addBoard(byName, board);
    byName.push_back(Param::of(name));
    byName.push_back(Param::of(std::int64_t(1)));
    const PostgresPool::Result hit = run(lease, statements().named, byName);
    if (hit.rows() == 0)
        return std::nullopt;
    found = entryRead(hit, 0).position;
    BoardPage from;
    {
        const PostgresPool::Result at = run(lease, statements().from, boardAndPosition(board, found, limit + 1));
        for (int i = 0; i < at.rows(); ++i)
            from.entries.push_back(entryRead(at, i));
    }
    const int wantAfter = limit - (limit - 1) / 2;
    const int wantBefore = limit - std::min(int(from.entries.size()), wantAfter);
    BoardPage result = page(board, std::nullopt, found, wantBefore);
    const int roomAfter = limit - int(result.entries.size());
    result.bMoreAfter = int(from.entries.size()) > roomAfter;
    from.entries.resize(std::min(from.entries.size(), size_t(roomAfter)));
    for (BoardEntry& e : from.entries)
        result.entries.push_back(std::move(e));
    const std::int64_t first = rankOf(board, result.entries.front().position);
    for (size_t i = 0; i < result.entries.size(); ++i)
        result.entries[i].rank = first + std::int64_t(i);
    result.bMoreBefore = first > 1;
    return result;
}

BoardPage PostgresBoards::named(const BoardKey& board, const std::string& name, int limit) {
    std::vector<Param> byName;
    addBoard(byName, board);
    byName.push_back(Param::of(name));
    byName.push_back(Param::of(std::int64_t(limit)));
    const PostgresPool::Result r = run(lease, statements().named, byName);
    BoardPage page;
    for (int i = 0; i < r.rows(); ++i)
        page.entries.push_back(entryRead(r, i));
    for (BoardEntry& e : page.entries)
        e.rank = rankOf(board, e.position);
    return page;
}
