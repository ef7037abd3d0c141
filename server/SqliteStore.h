#pragma once
// The embedded store: one SQLite database, DATA/scores.sqlite, in WAL mode
// with synchronous=FULL, so that a transaction is on the disk (the WAL
// synced) before its call returns and the client is answered: an upload
// answered 200 survives a kill of the server and a loss of power. The
// schema comes from the embedded migrations (Migrations.h), its version in
// PRAGMA user_version. Every statement binds its values. A pool of
// connections, one per caller at a time, lets reads run beside the one
// writer.
//
// Every write goes through one connection of its own, in batches (a group
// commit): the caller that finds no batch running takes every write waiting
// and runs them in one transaction, each in a savepoint of its own (a write
// that fails is undone alone), and one synced commit then answers them all.
// So the uploads of many clients at once cost one fsync, not one each, and
// no call returns before its write is on the disk.
#include "server/Store.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class SqliteStore : public Store {
public:
    static constexpr char FILE_NAME[] = "scores.sqlite";

    // Opens folder/FILE_NAME (made when missing), brings its schema up to
    // date and opens connections connections. Throws StoreError (a schema
    // newer than this program's is one).
    SqliteStore(const std::string& folder, int connections);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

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
    bool ping() override;
    // The count of batches committed: this server is the file's one writer.
    std::string version() override;

    // The schema version the database records.
    int schemaVersion();

    class Connection;

private:
    // A connection taken from the pool for one call.
    class Lease;

    struct PendingWrite {
        const std::function<void(Connection&)>* work;
        std::exception_ptr error;
        bool bDone = false;
    };
    // Runs work in the next batch; returns once that batch is committed, or
    // throws what work threw or why the commit failed.
    void write(const std::function<void(Connection&)>& work);
    void runBatch(const std::vector<PendingWrite*>& batch);

    std::string path;
    std::mutex mutex;
    std::condition_variable released;
    std::vector<std::unique_ptr<Connection>> idle;

    std::unique_ptr<Connection> writer;
    std::mutex writeMutex;
    std::condition_variable written;
    std::vector<PendingWrite*> waitingWrites;
    bool bWriting = false;
    std::atomic<std::uint64_t> commits{0};
};
