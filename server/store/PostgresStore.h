#pragma once
// The store on PostgreSQL, for several servers on one database: the same
// tables and results as the SQLite store, through a pool of libpq
// connections (PostgresPool). Every operation is one transaction; a commit
// that returned has reached the database's write-ahead log on disk
// (synchronous_commit stays on), so an answered upload survives a crash of
// this server or the database.
//
// Before its first operation the store applies the schema's steps
// (server/store/migrations/postgresql) under a transaction-level advisory lock:
// of several servers started at once, one migrates and the others wait for
// it, then find the schema up to date. While the database is unreachable or
// restarting, each operation throws StoreUnavailable at once or within the
// pool's time limits, and the connections (and, for a server that started
// while the database was away, the migration) are made again when it is
// back.
#include "server/store/Store.h"
#include "server/store/PostgresPool.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>

class PostgresStore : public Store {
public:
    // Connects and migrates. Throws StoreError when the database's schema
    // is newer than this program's or a step fails; a database that cannot
    // be reached now leaves the reason in startProblem, and the store tries
    // again on later calls.
    explicit PostgresStore(const PostgresPool::Settings& settings);

    UploadOutcome storeUpload(const Upload& upload) override;
    void countRefusal(const std::string& reason, int rows) override;
    std::vector<RefusalCount> refusalCounts() override;
    std::vector<TableRow> tableRows(const TableQuery& query) override;
    void storeCrashReport(const CrashReport& report) override;
    std::vector<CrashReportSummary> crashReports() override;
    std::optional<CrashReport> crashReport(const std::string& id) override;
    std::int64_t boardSize(const BoardKey& board) override;
    BoardPage boardPage(const BoardKey& board, const std::optional<BoardPosition>& after,
                        const std::optional<BoardPosition>& before, int limit) override;
    std::optional<BoardPage> boardAround(const BoardKey& board, const std::string& name, int limit,
                                         BoardPosition& found) override;
    BoardPage boardNamed(const BoardKey& board, const std::string& name, int limit) override;
    std::int64_t lastUploadTime() override;
    RemovalOutcome removeRows(const RowRemoval& removal, std::int64_t now) override;
    bool blockInstall(std::uint32_t installId, const std::string& reason, std::int64_t now) override;
    bool unblockInstall(std::uint32_t installId) override;
    PruneOutcome pruneCrashReports(std::int64_t before) override;
    bool ping() override;
    // The database's current snapshot (the transactions it has begun and
    // which of them are still running): it moves with every write that any
    // server commits, and stays while the database is only read.
    std::string version() override;

    // The schema version the database records.
    int schemaVersion();

    // The removals (remove-rows, by any server's operator) recorded after
    // the one of id after, in order, with their ids: what a server that
    // holds boards in memory takes off them, from its poll or its change feed.
    std::vector<std::pair<std::int64_t, RowRemoval>> removalsSince(std::int64_t after);

    // The key of the advisory lock that migrations hold ("tovm").
    static constexpr std::int64_t MIGRATION_LOCK = 0x746f766d;

    std::string startProblem;

private:
    using Lease = PostgresPool::Lease;
    // Runs work inside one transaction on a leased connection; commits when
    // it returns, rolls back when it throws. A connection the database
    // closed while it lay idle is found by the lease and made again, so a
    // restart costs a request nothing once the database is back.
    void transaction(const std::function<void(Lease&)>& work);
    // Reads that must see one state of the store (a page, its ranks and
    // its board's size), in one read-only snapshot.
    void readTransaction(const std::function<void(Lease&)>& work);
    // Either, begun with begin.
    void run(const char* begin, const std::function<void(Lease&)>& work);
    // Migrates once, before the first operation; throws StoreUnavailable
    // while that cannot be done. A failed try is not repeated for a second,
    // and a call that finds another thread migrating does not wait for it:
    // with the database away, each request gets its 503 at once.
    void ready();
    void migrate();

    PostgresPool pool;
    std::atomic<bool> bMigrated{false};
    std::mutex migrating;
    std::chrono::steady_clock::time_point lastTry{};
};
