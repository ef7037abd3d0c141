#pragma once
// The ranked boards' reads on the SQLite store (schema step 002): a page of
// a board before or after an entry, a board's size, an entry's rank, and a
// player's best entries by name. Each costs the same however many rows the
// store holds: a page is one range of the board's index, the size one
// lookup, a rank at most 32 lookups of the board's Fenwick tree and the
// entries tied on its score. The caller holds the connection for the call
// (one thread at a time); failures throw StoreError.
#include "server/pages/BoardTypes.h"

#include <optional>
#include <string>

struct sqlite3;

class SqliteBoards {
public:
    explicit SqliteBoards(sqlite3* db) : db(db) {}

    std::int64_t size(const BoardKey& board);
    // The place of an install's and name's entry, when the board has it.
    std::optional<BoardPosition> entryOf(const BoardKey& board, std::uint32_t installId, const std::string& name);
    // The rank an entry at position holds, or would hold, in board.
    std::int64_t rankOf(const BoardKey& board, const BoardPosition& position);
    // Up to limit entries: the first of the board (no cursor), those after
    // or those before a position (the position itself left out), ranked.
    BoardPage page(const BoardKey& board, const std::optional<BoardPosition>& after,
                   const std::optional<BoardPosition>& before, int limit);
    // The page that holds the best entry of a name (case aside), with
    // limit entries about it; none when nobody has the name on the board.
    std::optional<BoardPage> around(const BoardKey& board, const std::string& name, int limit,
                                    BoardPosition& found);
    // The entries of a name (case aside), best first, at most limit.
    BoardPage named(const BoardKey& board, const std::string& name, int limit);

    // The statements, public so that the test of their query plans reads
    // the very texts the store runs: ?1-?3 the board, ?4-?8 a position's
    // sort values (or ?4 a score, a name), ?9 (?5) a limit.
    static const char* const SIZE;
    static const char* const SCORED_ABOVE;
    static const char* const TIED_BEFORE;
    static const char* const FIRST;
    static const char* const AFTER;
    static const char* const FROM;
    static const char* const BEFORE;
    static const char* const NAMED;
    static const char* const ENTRY;

private:
    sqlite3* db;
};
