#pragma once
// The embedded store: one SQLite database, DATA/scores.sqlite, in WAL mode
// with synchronous=FULL, so that a transaction is on the disk (the WAL
// synced) before its call returns and the client is answered: an upload
// answered 200 survives a kill of the server and a loss of power. The
// schema comes from the embedded migrations (Migrations.h), its version in
// PRAGMA user_version. Every statement binds its values. A pool of
// connections, one per caller at a time, lets reads run beside the one
// writer; a writer waits for the write lock up to
// ServerLimits::STORE_BUSY_MILLISECONDS.
#include "server/Store.h"

#include <condition_variable>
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
    std::vector<std::pair<std::string, std::pair<std::int64_t, std::int64_t>>> refusalCounts() override;
    std::vector<TableRow> tableRows(const TableQuery& query) override;
    void storeCrashReport(const CrashReport& report) override;
    std::vector<CrashReportSummary> crashReports() override;
    std::optional<CrashReport> crashReport(const std::string& id) override;
    bool ping() override;

    // The schema version the database records.
    int schemaVersion();

    class Connection;

private:
    // A connection taken from the pool for one call.
    class Lease;

    std::string path;
    std::mutex mutex;
    std::condition_variable released;
    std::vector<std::unique_ptr<Connection>> idle;
};
