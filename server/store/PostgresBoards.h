#pragma once
// The ranked boards' reads on the PostgreSQL store (schema steps 002 and
// 003), where triggers keep the boards in tables that every server on the
// database shares: the same answers as the SQLite store's BoardIndex. A page
// is one range of a board's index, a size the sum of its shards, a rank at
// most 32 lookups of the board's Fenwick tree (each node summed over its
// shards) and the entries tied on its score; a name's
// entries are found through lower(name). The caller holds the lease for the
// call; failures throw StoreError.
#include "server/pages/BoardTypes.h"
#include "server/store/PostgresPool.h"

#include <optional>
#include <string>

class PostgresBoards {
public:
    explicit PostgresBoards(PostgresPool::Lease& lease) : lease(lease) {}

    std::int64_t size(const BoardKey& board);
    std::optional<BoardPosition> entryOf(const BoardKey& board, std::uint32_t installId, const std::string& name);
    std::int64_t rankOf(const BoardKey& board, const BoardPosition& position);
    BoardPage page(const BoardKey& board, const std::optional<BoardPosition>& after,
                   const std::optional<BoardPosition>& before, int limit);
    std::optional<BoardPage> around(const BoardKey& board, const std::string& name, int limit,
                                    BoardPosition& found);
    BoardPage named(const BoardKey& board, const std::string& name, int limit);

    // A name's entries, case aside, through lower(name).
    static const char* const NAMED;

private:
    PostgresPool::Lease& lease;
};
