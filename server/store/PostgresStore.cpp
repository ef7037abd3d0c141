#include "server/store/PostgresStore.h"

#include "server/store/Migrations.h"
#include "server/store/UploadRanks.h"
#include "server/store/PostgresBoards.h"

#include <libpq-fe.h>

#include <algorithm>

namespace {

using Param = PostgresPool::Param;


std::string identityBytes(const StoredRow& row) {
    return std::string(reinterpret_cast<const char*>(row.identity.data()), row.identity.size());
}

// Runs a migration's text, which may hold several statements (libpq takes
// them at once only without parameters).
void execScript(PostgresPool::Lease& lease, const char* sql) {
    PGresult* result = PQexec(lease.raw(), sql);
    const bool bOk = result && PQresultStatus(result) == PGRES_COMMAND_OK;
    const std::string message = result ? PQresultErrorMessage(result) : PQerrorMessage(lease.raw());
    PQclear(result);
    if (!bOk) {
        if (PQstatus(lease.raw()) != CONNECTION_OK)
            throw StoreUnavailable("the database went away while migrating: " + message);
        throw StoreError("a migration failed: " + message);
    }
}

} // namespace

PostgresStore::PostgresStore(const PostgresPool::Settings& settings) : pool(settings) {
    try {
        ready();
    } catch (const StoreUnavailable& unavailable) {
        startProblem = unavailable.what();
    }
}

void PostgresStore::ready() {
    if (bMigrated.load(std::memory_order_acquire))
        return;
    std::unique_lock<std::mutex> lock(migrating, std::try_to_lock);
    if (!lock.owns_lock())
        throw StoreUnavailable("the store's schema is being brought up to date");
    if (bMigrated.load(std::memory_order_relaxed))
        return;
    const auto now = std::chrono::steady_clock::now();
    if (lastTry != std::chrono::steady_clock::time_point{} && now - lastTry < std::chrono::seconds(1))
        throw StoreUnavailable("the database could not be reached a moment ago");
    lastTry = now;
    migrate();
    bMigrated.store(true, std::memory_order_release);
}

void PostgresStore::transaction(const std::function<void(Lease&)>& work) { run("BEGIN", work); }

void PostgresStore::readTransaction(const std::function<void(Lease&)>& work) {
    run("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", work);
}

void PostgresStore::run(const char* begin, const std::function<void(Lease&)>& work) {
    ready();
    Lease lease = pool.lease();
    lease.exec(begin);
    try {
        work(lease);
        lease.exec("COMMIT");
    } catch (const StoreUnavailable&) {
        throw;
    } catch (...) {
        try {
            lease.exec("ROLLBACK");
        } catch (const StoreError&) {
            // The lease is marked broken and will not be used again.
        }
        throw;
    }
}

void PostgresStore::migrate() {
    const std::span<const Migration> steps = postgresqlMigrations();
    const int last = steps.empty() ? 0 : steps.back().version;
    Lease lease = pool.lease();
    lease.exec("BEGIN");
    // Migrating may take longer than a request; the lock waits for another
    // server's migration to end, however long it takes.
    lease.exec("SET LOCAL statement_timeout = 0");
    lease.exec("SET LOCAL lock_timeout = 0");
    lease.exec("SELECT pg_advisory_xact_lock($1)", {Param::of(MIGRATION_LOCK)});
    lease.exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL, name TEXT NOT NULL)");
    const int version = static_cast<int>(
        lease.exec("SELECT coalesce(max(version), 0) FROM schema_version").integer(0, 0));
    if (version > last) {
        lease.exec("ROLLBACK");
        throw StoreError("the database's schema is version " + std::to_string(version) +
                         ", newer than this program's " + std::to_string(last));
    }
    for (const Migration& step : steps) {
        if (step.version <= version)
            continue;
        execScript(lease, step.sql);
        lease.exec("INSERT INTO schema_version (version, name) VALUES ($1, $2)",
                   {Param::of(step.version), Param::of(std::string(step.name))});
    }
    lease.exec("COMMIT");
}

int PostgresStore::schemaVersion() {
    ready();
    Lease lease = pool.lease();
    return static_cast<int>(lease.exec("SELECT coalesce(max(version), 0) FROM schema_version").integer(0, 0));
}

UploadOutcome PostgresStore::storeUpload(const Upload& upload) {
    UploadOutcome outcome;
    transaction([&](Lease& lease) {
        outcome = {};
        if (lease.exec("SELECT 1 FROM blocked_installs WHERE install_id = $1",
                       {Param::of(static_cast<std::int64_t>(upload.installId))})
                .rows() > 0) {
            outcome.bBlocked = true;
            return;
        }
        const std::int64_t uploadId =
            lease.exec("INSERT INTO uploads (install_id, country, upload_time, client_network, new_rows, known_rows) "
                       "VALUES ($1, $2, $3, $4, 0, 0) RETURNING id",
                       {Param::of(static_cast<std::int64_t>(upload.installId)), Param::of(upload.country),
                        Param::of(upload.time), Param::of(upload.clientNetwork)})
                .integer(0, 0);
        for (const StoredRow& row : upload.rows) {
            const bool bNew =
                lease.exec("INSERT INTO score_rows (install_id, identity, name, score, wave, difficulty, row_time, "
                           "official, country, upload_id) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10) "
                           "ON CONFLICT (install_id, identity) DO NOTHING RETURNING id",
                           {Param::of(static_cast<std::int64_t>(upload.installId)), Param::binary(identityBytes(row)),
                            Param::of(row.name), Param::of(row.score), Param::of(row.wave),
                            Param::of(row.difficulty), Param::of(row.time), Param::of(row.bOfficial ? 1 : 0),
                            Param::of(upload.country), Param::of(uploadId)})
                    .rows() == 1;
            if (bNew) {
                ++outcome.newRows;
                outcome.newOfficialRows += row.bOfficial ? 1 : 0;
            } else {
                ++outcome.knownRows;
            }
            if (row.bOfficial && (!outcome.best || row.score > outcome.best->score))
                outcome.best = row;
        }
        lease.exec("UPDATE uploads SET new_rows = $1, known_rows = $2 WHERE id = $3",
                   {Param::of(outcome.newRows), Param::of(outcome.knownRows), Param::of(uploadId)});
    });
    // The ranks are read once the rows are committed, so that the boards'
    // counters this upload wrote are not held locked while they are read.
    if (outcome.best)
        readTransaction([&](Lease& lease) {
            PostgresBoards boards(lease);
            outcome.bestRanks = uploadRanks(boards, upload, outcome.best->name);
        });
    return outcome;
}

void PostgresStore::countRefusal(const std::string& reason, int rows) {
    transaction([&](Lease& lease) {
        lease.exec("INSERT INTO refusals (reason, refused_rows, refused_uploads) VALUES ($1, $2, 1) "
                   "ON CONFLICT (reason) DO UPDATE SET refused_rows = refusals.refused_rows + excluded.refused_rows, "
                   "refused_uploads = refusals.refused_uploads + 1",
                   {Param::of(reason), Param::of(rows)});
    });
}

std::vector<RefusalCount> PostgresStore::refusalCounts() {
    ready();
    Lease lease = pool.lease();
    const PostgresPool::Result result =
        lease.exec("SELECT reason, refused_rows, refused_uploads FROM refusals ORDER BY reason");
    std::vector<RefusalCount> counts;
    for (int i = 0; i < result.rows(); ++i)
        counts.push_back({result.text(i, 0), result.integer(i, 1), result.integer(i, 2)});
    return counts;
}

std::vector<TableRow> PostgresStore::tableRows(const TableQuery& query) {
    std::string sql = "SELECT name, score, wave, difficulty, country, row_time FROM score_rows WHERE official = 1";
    std::vector<Param> params;
    if (query.country) {
        params.push_back(Param::of(*query.country));
        sql += " AND country = $" + std::to_string(params.size());
    }
    if (query.difficulty) {
        params.push_back(Param::of(*query.difficulty));
        sql += " AND difficulty = $" + std::to_string(params.size());
    }
    params.push_back(Param::of(std::max(0, query.limit)));
    sql += " ORDER BY score DESC, row_time, id LIMIT $" + std::to_string(params.size());
    ready();
    Lease lease = pool.lease();
    const PostgresPool::Result result = lease.exec(sql, params);
    std::vector<TableRow> rows;
    for (int i = 0; i < result.rows(); ++i)
        rows.push_back({result.text(i, 0), static_cast<std::int32_t>(result.integer(i, 1)),
                        static_cast<std::int32_t>(result.integer(i, 2)),
                        static_cast<std::int32_t>(result.integer(i, 3)), result.text(i, 4), result.integer(i, 5)});
    return rows;
}

void PostgresStore::storeCrashReport(const CrashReport& report) {
    transaction([&](Lease& lease) {
        lease.exec("INSERT INTO crash_reports (id, report_time, version) VALUES ($1, $2, $3)",
                   {Param::of(report.id), Param::of(report.time), Param::of(report.version)});
        for (const CrashFile& file : report.files)
            lease.exec("INSERT INTO crash_files (report_id, name, data) VALUES ($1, $2, $3)",
                       {Param::of(report.id), Param::of(file.name), Param::binary(file.data)});
    });
}

std::vector<CrashReportSummary> PostgresStore::crashReports() {
    ready();
    Lease lease = pool.lease();
    const PostgresPool::Result result =
        lease.exec("SELECT r.id, r.report_time, r.version, f.name, octet_length(f.data) FROM crash_reports r "
                   "LEFT JOIN crash_files f ON f.report_id = r.id ORDER BY r.report_time, r.id, f.name");
    std::vector<CrashReportSummary> reports;
    for (int i = 0; i < result.rows(); ++i) {
        if (reports.empty() || reports.back().id != result.text(i, 0))
            reports.push_back({result.text(i, 0), result.integer(i, 1), result.text(i, 2), {}});
        if (!result.isNull(i, 3))
            reports.back().files.push_back({result.text(i, 3), result.integer(i, 4)});
    }
    return reports;
}

std::optional<CrashReport> PostgresStore::crashReport(const std::string& id) {
    ready();
    Lease lease = pool.lease();
    const PostgresPool::Result head =
        lease.exec("SELECT report_time, version FROM crash_reports WHERE id = $1", {Param::of(id)});
    if (head.rows() == 0)
        return std::nullopt;
    CrashReport report{id, head.integer(0, 0), head.text(0, 1), {}};
    const PostgresPool::Result files = lease.exec(
        "SELECT name, data FROM crash_files WHERE report_id = $1 ORDER BY name", {Param::of(id)}, true);
    for (int i = 0; i < files.rows(); ++i)
        report.files.push_back({files.text(i, 0), files.bytes(i, 1)});
    return report;
}

bool PostgresStore::ping() {
    try {
        ready();
        Lease lease = pool.lease();
        lease.exec("SELECT 1");
        return true;
    } catch (const StoreError&) {
        return false;
    }
}

std::string PostgresStore::version() {
    ready();
    Lease lease = pool.lease();
    return lease.exec("SELECT pg_current_snapshot()::text").text(0, 0);
}

std::int64_t PostgresStore::boardSize(const BoardKey& board) {
    ready();
    Lease lease = pool.lease();
    return PostgresBoards(lease).size(board);
}

BoardPage PostgresStore::boardPage(const BoardKey& board, const std::optional<BoardPosition>& after,
                                   const std::optional<BoardPosition>& before, int limit) {
    BoardPage page;
    readTransaction([&](Lease& lease) { page = PostgresBoards(lease).page(board, after, before, limit); });
    return page;
}

std::optional<BoardPage> PostgresStore::boardAround(const BoardKey& board, const std::string& name, int limit,
                                                    BoardPosition& found) {
    std::optional<BoardPage> page;
    readTransaction([&](Lease& lease) { page = PostgresBoards(lease).around(board, name, limit, found); });
    return page;
}

BoardPage PostgresStore::boardNamed(const BoardKey& board, const std::string& name, int limit) {
    BoardPage page;
    readTransaction([&](Lease& lease) { page = PostgresBoards(lease).named(board, name, limit); });
    return page;
}

std::int64_t PostgresStore::lastUploadTime() {
    ready();
    Lease lease = pool.lease();
    const PostgresPool::Result last = lease.exec("SELECT upload_time FROM uploads ORDER BY id DESC LIMIT 1");
    return last.rows() ? last.integer(0, 0) : 0;
}

RemovalOutcome PostgresStore::removeRows(const RowRemoval& removal, std::int64_t now) {
    RemovalOutcome outcome;
    const bool bInstall = removal.installId.has_value();
    const Param target = bInstall ? Param::of(static_cast<std::int64_t>(*removal.installId)) : Param::of(*removal.name);
    const std::string where = bInstall ? " WHERE install_id = $1" : " WHERE name = $1";
    transaction([&](Lease& lease) {
        outcome = {};
        // Uploads wait while the rows and their entries go, so that none of
        // the install's or name's rows arrives half-way.
        lease.exec("LOCK TABLE score_rows IN SHARE ROW EXCLUSIVE MODE");
        const PostgresPool::Result counts =
            lease.exec("SELECT count(*), coalesce(sum(official), 0) FROM score_rows" + where, {target});
        outcome.rows = counts.integer(0, 0);
        outcome.officialRows = counts.integer(0, 1);
        lease.exec("DELETE FROM score_rows" + where, {target});
        if (bInstall)
            outcome.uploads = lease.exec("DELETE FROM uploads" + where + " RETURNING id", {target}).rows();
        // The boards' entries of the install or name go with their sizes
        // and counts; no other row of that install and name is left to
        // take their place.
        lease.exec("WITH gone AS (DELETE FROM board_entries" + where +
                       " RETURNING period, country, difficulty, sort_score), "
                       "sizes AS (INSERT INTO board_sizes (period, country, difficulty, shard, entries) "
                       "SELECT period, country, difficulty, board_shard(), -count(*) FROM gone "
                       "GROUP BY period, country, difficulty "
                       "ON CONFLICT (period, country, difficulty, shard) "
                       "DO UPDATE SET entries = board_sizes.entries + excluded.entries) "
                       "INSERT INTO board_counts (period, country, difficulty, node, shard, entries) "
                       "SELECT g.period, g.country, g.difficulty, n.node, board_shard(), -count(*) "
                       "FROM gone g, LATERAL board_nodes(g.sort_score) n "
                       "GROUP BY g.period, g.country, g.difficulty, n.node "
                       "ON CONFLICT (period, country, difficulty, node, shard) "
                       "DO UPDATE SET entries = board_counts.entries + excluded.entries",
                   {target});
        lease.exec("INSERT INTO removals (install_id, name, removal_time) VALUES ($1, $2, $3)",
                   {bInstall ? target : Param::null(), bInstall ? Param::null() : target, Param::of(now)});
    });
    return outcome;
}

std::vector<std::pair<std::int64_t, RowRemoval>> PostgresStore::removalsSince(std::int64_t after) {
    ready();
    Lease lease = pool.lease();
    const PostgresPool::Result result =
        lease.exec("SELECT id, install_id, name FROM removals WHERE id > $1 ORDER BY id", {Param::of(after)});
    std::vector<std::pair<std::int64_t, RowRemoval>> removals;
    for (int i = 0; i < result.rows(); ++i) {
        RowRemoval removal;
        if (!result.isNull(i, 1))
            removal.installId = static_cast<std::uint32_t>(result.integer(i, 1));
        else
            removal.name = result.text(i, 2);
        removals.emplace_back(result.integer(i, 0), std::move(removal));
    }
    return removals;
}

bool PostgresStore::blockInstall(std::uint32_t installId, const std::string& reason, std::int64_t now) {
    bool bNew = false;
    transaction([&](Lease& lease) {
        bNew = lease.exec("INSERT INTO blocked_installs (install_id, reason, blocked_time) VALUES ($1, $2, $3) "
                          "ON CONFLICT (install_id) DO UPDATE SET reason = excluded.reason "
                          "RETURNING (xmax = 0)",
                          {Param::of(static_cast<std::int64_t>(installId)), Param::of(reason), Param::of(now)})
                   .text(0, 0) == "t";
    });
    return bNew;
}

bool PostgresStore::unblockInstall(std::uint32_t installId) {
    bool bWas = false;
    transaction([&](Lease& lease) {
        bWas = lease.exec("DELETE FROM blocked_installs WHERE install_id = $1 RETURNING install_id",
                          {Param::of(static_cast<std::int64_t>(installId))})
                   .rows() == 1;
    });
    return bWas;
}

PruneOutcome PostgresStore::pruneCrashReports(std::int64_t before) {
    PruneOutcome outcome;
    transaction([&](Lease& lease) {
        outcome = {};
        const PostgresPool::Result files = lease.exec(
            "WITH old AS (DELETE FROM crash_files WHERE report_id IN "
            "(SELECT id FROM crash_reports WHERE report_time < $1) RETURNING octet_length(data) AS size) "
            "SELECT count(*), coalesce(sum(size), 0) FROM old",
            {Param::of(before)});
        outcome.files = files.integer(0, 0);
        outcome.bytes = files.integer(0, 1);
        outcome.reports =
            lease.exec("DELETE FROM crash_reports WHERE report_time < $1 RETURNING id", {Param::of(before)}).rows();
        outcome.reportsLeft = lease.exec("SELECT count(*) FROM crash_reports").integer(0, 0);
    });
    return outcome;
}
