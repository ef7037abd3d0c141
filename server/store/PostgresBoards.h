#pragma once
// The ranked boards' reads on the PostgreSQL store (schema step 002): the
// same reads as SqliteBoards, with its very statements (their numbered
// parameters ?N become PostgreSQL's $N), but for a name's entries, which
// PostgreSQL finds through lower(name) where SQLite says COLLATE NOCASE.
// The page, around and named walks are SqliteBoards' over these statements.
// The caller holds the lease for the call; failures throw StoreError.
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

    // A name's entries, case aside: SqliteBoards::NAMED with lower(name).
    static const char* const NAMED;

private:
    PostgresPool::Lease& lease;
};
