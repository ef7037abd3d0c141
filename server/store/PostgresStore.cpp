#include "server/store/PostgresStore.h"

#include "server/store/Migrations.h"
#include "server/store/UploadRanks.h"

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <unordered_map>

namespace {

using Param = PostgresPool::Param;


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

// The feed's own connection: one, held for as long as the store is open.
PostgresPool::Settings feedSettings(PostgresPool::Settings settings) {
    settings.size = 1;
    // Making the boards reads every row.
    settings.statementTimeout = std::chrono::milliseconds(0);
    // A look's plan is made for its own snapshot and transactions: the
    // index on written_by then serves the few rows since the last look,
    // and the list of this server's transactions is looked up by hash.
    settings.sessionOptions = "-c plan_cache_mode=force_custom_plan";
    return settings;
}

// The notifications' connection. Its commit writes no row and wakes other
// servers only, so it does not wait for the disk.
PostgresPool::Settings notifySettings(PostgresPool::Settings settings) {
    settings.size = 1;
    settings.sessionOptions = "-c synchronous_commit=off";
    return settings;
}

std::string randomToken() {
    std::random_device source;
    const std::uint64_t bits = static_cast<std::uint64_t>(source()) << 32 | source();
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(bits));
    return text;
}

// Write threads: a few, so that one batch fills while another commits and
// the database flushes their commits together. More would each take a
// smaller batch, and the database's work for a batch (its plan's set-up,
// its commit) is much of what an upload costs it: with 64 uploads in
// flight, three writers keep batches of about fifteen.
int writerCount(const PostgresPool::Settings& settings) { return std::clamp(settings.size / 4, 1, 3); }

// The requests' reads have the pool's connections but for the write
// threads' (a store that makes no boards has no write threads).
PostgresPool::Settings readSettings(PostgresPool::Settings settings, bool bBoards) {
    if (bBoards)
        settings.size = std::max(1, settings.size - writerCount(settings));
    return settings;
}

// A connection for each write thread. The batch's statement is planned
// once on each: its plan does not depend on the values, and planning it
// again for each batch would cost the database more than running it.
PostgresPool::Settings writeSettings(PostgresPool::Settings settings) {
    settings.size = writerCount(settings);
    settings.sessionOptions = "-c plan_cache_mode=force_generic_plan";
    return settings;
}

// An array literal of texts for a text[] parameter.
std::string textArray(const std::vector<std::string>& items) {
    std::string out = "{";
    for (std::size_t i = 0; i < items.size(); ++i) {
        out += i ? ",\"" : "\"";
        for (char c : items[i]) {
            if (c == '"' || c == '\\')
                out += '\\';
            out += c;
        }
        out += '"';
    }
    return out + "}";
}

template <class T> std::string numberArray(const std::vector<T>& items) {
    std::string out = "{";
    for (std::size_t i = 0; i < items.size(); ++i)
        out += (i ? "," : "") + std::to_string(items[i]);
    return out + "}";
}

std::string hexOf(const StoredRow& row) {
    static const char DIGITS[] = "0123456789abcdef";
    std::string hex;
    for (std::uint8_t b : row.identity) {
        hex += DIGITS[b >> 4];
        hex += DIGITS[b & 15];
    }
    return hex;
}

// Keeps a batch of uploads in one statement, so in one transaction and one
// round trip: the uploads' ids are taken first, their rows go in (a row
// known is left out: a signed one by its tag, an unsigned one for its
// install and identity; the first of equals in one batch is kept), then
// the uploads with their counts. It returns one line
// for each new row (the upload's place in the batch, the row's identity,
// its id and its transaction, and whether the upload's install is
// blocked), and one with nulls for an upload with none (every blocked
// upload: nothing of it is kept).
constexpr char KEEP_BATCH[] =
    "WITH u AS (SELECT t.k, nextval((SELECT pg_get_serial_sequence('uploads', 'id')::regclass)) AS id, "
    "t.install_id, t.country, "
    "t.upload_time, t.client_network, t.sent, "
    "EXISTS (SELECT 1 FROM blocked_installs b WHERE b.install_id = t.install_id) AS blocked "
    "FROM unnest($1::bigint[], $2::text[], $3::bigint[], $4::text[], $5::int[]) WITH ORDINALITY "
    "AS t (install_id, country, upload_time, client_network, sent, k)), "
    "r AS (INSERT INTO score_rows (install_id, identity, name, score, wave, difficulty, row_time, official, country, "
    "upload_id) "
    "SELECT u.install_id, decode(s.identity, 'hex'), s.name, s.score, s.wave, s.difficulty, s.row_time, s.official, "
    "u.country, u.id "
    "FROM unnest($6::int[], $7::text[], $8::text[], $9::int[], $10::int[], $11::int[], $12::bigint[], $13::int[]) "
    "WITH ORDINALITY AS s (upload, identity, name, score, wave, difficulty, row_time, official, k) "
    "JOIN u ON u.k = s.upload WHERE NOT u.blocked ORDER BY s.k "
    "ON CONFLICT DO NOTHING RETURNING upload_id, identity, id, written_by), "
    "c AS (INSERT INTO uploads (id, install_id, country, upload_time, client_network, new_rows, known_rows) "
    "SELECT u.id, u.install_id, u.country, u.upload_time, u.client_network, coalesce(n.rows, 0), "
    "u.sent - coalesce(n.rows, 0) "
    "FROM u LEFT JOIN (SELECT upload_id, count(*) AS rows FROM r GROUP BY upload_id) n ON n.upload_id = u.id "
    "WHERE NOT u.blocked) "
    "SELECT u.k, encode(r.identity, 'hex'), r.id, r.written_by::text, u.blocked::int "
    "FROM u LEFT JOIN r ON r.upload_id = u.id";

// Who holds each of the signed rows named: the install and country of the
// upload that brought it first.
constexpr char HOLDERS[] =
    "SELECT encode(identity, 'hex'), install_id, country FROM score_rows "
    "WHERE official = 1 AND identity IN (SELECT decode(h, 'hex') FROM unnest($1::text[]) AS h)";

constexpr char LAST_UPLOAD[] = "SELECT upload_time FROM uploads ORDER BY id DESC LIMIT 1";

// The official rows as the boards take them, in the order they came.
constexpr char BOARD_ROWS[] = "SELECT score, wave, row_time, install_id, name, difficulty, country FROM score_rows "
                              "WHERE official = 1 ORDER BY id";

// The removals (remove-rows) after $1, in the order they ran.
constexpr char NEW_REMOVALS[] = "SELECT id, install_id, name FROM removals WHERE id > $1 ORDER BY id";
constexpr char LAST_REMOVAL[] = "SELECT coalesce(max(id), 0) FROM removals";
// The official rows an install or a name still has, as the boards take them.
constexpr char ROWS_OF_INSTALL[] = "SELECT score, wave, row_time, install_id, name, difficulty, country "
                                   "FROM score_rows WHERE official = 1 AND install_id = $1 ORDER BY id";
constexpr char ROWS_OF_NAME[] = "SELECT score, wave, row_time, install_id, name, difficulty, country "
                                "FROM score_rows WHERE official = 1 AND name = $1 ORDER BY id";

// The official rows whose transaction the snapshot sees and $1 did not,
// but for those of the transactions in $2, with their transaction.
constexpr char NEW_ROWS[] =
    "SELECT id, score, wave, row_time, install_id, name, difficulty, country, written_by::text FROM score_rows "
    "WHERE written_by >= pg_snapshot_xmin($1::pg_snapshot) AND official = 1 "
    "AND NOT pg_visible_in_snapshot(written_by, $1::pg_snapshot) AND NOT (written_by = ANY ($2::xid8[])) "
    "ORDER BY id";

// Runs reads in one repeatable-read transaction: all of them see one
// snapshot of the database.
template <class Reads> void inSnapshot(PostgresPool::Lease& lease, Reads&& reads) {
    lease.exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    try {
        reads();
        lease.exec("COMMIT");
    } catch (...) {
        try {
            lease.exec("ROLLBACK");
        } catch (const StoreError&) {
        }
        throw;
    }
}

BoardIndex::Row boardRow(const PostgresPool::Result& result, int i, int first) {
    return {static_cast<std::int32_t>(result.integer(i, first)), static_cast<std::int32_t>(result.integer(i, first + 1)),
            result.integer(i, first + 2), static_cast<std::uint32_t>(result.integer(i, first + 3)),
            result.text(i, first + 4), static_cast<std::int32_t>(result.integer(i, first + 5)),
            result.text(i, first + 6)};
}

} // namespace

PostgresStore::PostgresStore(const PostgresPool::Settings& settings, bool bBoards)
    : pool(readSettings(settings, bBoards)), writePool(writeSettings(settings)), feedPool(feedSettings(settings)),
      feedToken(randomToken()),
      notifyPool(notifySettings(settings)) {
    try {
        ready();
    } catch (const StoreUnavailable& unavailable) {
        startProblem = unavailable.what();
    }
    if (!bBoards)
        return;
    feedThread = std::thread([this] { feedLoop(); });
    notifyThread = std::thread([this] { notifyLoop(); });
    for (int i = 0; i < writerCount(settings); ++i)
        writeThreads.emplace_back([this] { writeLoop(); });
}

PostgresStore::~PostgresStore() {
    {
        std::lock_guard<std::mutex> lock(feedMutex);
        bClosing = true;
    }
    feedWake.notify_all();
    {
        std::lock_guard<std::mutex> lock(writeMutex);
        bWritesClosing = true;
    }
    writeWanted.notify_all();
    for (std::thread& thread : writeThreads)
        thread.join();
    {
        std::lock_guard<std::mutex> lock(notifyMutex);
        bNotifyClosing = true;
    }
    notifyWanted.notify_all();
    if (notifyThread.joinable())
        notifyThread.join();
    if (feedThread.joinable())
        feedThread.join();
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

std::array<std::uint8_t, 16> PostgresStore::cursorKey() {
    // Read once, then without a lock: every page asks for it.
    if (bCursorKeyRead.load(std::memory_order_acquire))
        return *cursorKeyBytes;
    ready();
    std::lock_guard<std::mutex> lock(cursorKeyMutex);
    if (!cursorKeyBytes) {
        Lease lease = pool.lease();
        const auto found = lease.exec("SELECT encode(key, 'hex') FROM server_keys WHERE name = 'cursor'");
        const std::string hex = found.rows() == 1 ? found.text(0, 0) : std::string();
        std::array<std::uint8_t, 16> key{};
        if (hex.size() != 2 * key.size())
            throw StoreError("the database has no cursor key");
        for (std::size_t i = 0; i < key.size(); ++i)
            key[i] = static_cast<std::uint8_t>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
        cursorKeyBytes = key;
        bCursorKeyRead.store(true, std::memory_order_release);
    }
    return *cursorKeyBytes;
}

std::string PostgresStore::readiness() {
    if (bBoardsMade.load(std::memory_order_acquire))
        return {};
    std::shared_lock<std::shared_mutex> lock(boardsMutex);
    return boardProblem;
}

void PostgresStore::boardsReady() {
    if (!bBoardsMade.load(std::memory_order_acquire))
        throw StoreUnavailable(readiness());
}

bool PostgresStore::waitForBoards(std::chrono::milliseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    while (!bBoardsMade.load(std::memory_order_acquire)) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The group commit.

UploadOutcome PostgresStore::storeUpload(const Upload& upload) {
    ready();
    boardsReady();
    PendingUpload pending;
    pending.upload = &upload;
    {
        std::lock_guard<std::mutex> lock(writeMutex);
        if (bWritesClosing)
            throw StoreUnavailable("the store is closing");
        waitingUploads.push_back(&pending);
    }
    writeWanted.notify_one();
    pending.done.acquire();
    if (pending.error)
        std::rethrow_exception(pending.error);
    return pending.outcome;
}

void PostgresStore::writeLoop() {
    for (;;) {
        std::vector<PendingUpload*> batch;
        {
            std::unique_lock<std::mutex> lock(writeMutex);
            writeWanted.wait(lock, [&] { return bWritesClosing || !waitingUploads.empty(); });
            if (waitingUploads.empty())
                return;
            // While another batch is in the database, this one gathers a
            // moment longer (until that batch is back, or enough uploads
            // wait), since each batch costs the database much the same
            // however few it keeps; with none in the database it goes at once.
            if (batchesInFlight > 0)
                writeWanted.wait_for(lock, std::chrono::microseconds(GATHER_MICROSECONDS), [&] {
                    return bWritesClosing || batchesInFlight == 0 || waitingUploads.size() >= GATHER_UPLOADS;
                });
            ++batchesInFlight;
            const std::size_t taken = std::min<std::size_t>(waitingUploads.size(), BATCH_UPLOADS);
            batch.assign(waitingUploads.begin(), waitingUploads.begin() + static_cast<std::ptrdiff_t>(taken));
            waitingUploads.erase(waitingUploads.begin(), waitingUploads.begin() + static_cast<std::ptrdiff_t>(taken));
            if (!waitingUploads.empty())
                writeWanted.notify_one();
        }
        try {
            keepBatch(batch);
        } catch (const StoreUnavailable&) {
            for (PendingUpload* pending : batch)
                pending->error = std::current_exception();
        } catch (const StoreError&) {
            // A batch the database refused: each upload alone, so that only
            // the one at fault fails.
            if (batch.size() == 1) {
                batch[0]->error = std::current_exception();
            } else {
                for (PendingUpload* pending : batch)
                    try {
                        keepBatch({pending});
                    } catch (const StoreError&) {
                        pending->error = std::current_exception();
                    }
            }
        } catch (...) {
            for (PendingUpload* pending : batch)
                pending->error = std::current_exception();
        }
        {
            std::lock_guard<std::mutex> lock(writeMutex);
            --batchesInFlight;
        }
        writeWanted.notify_all();
        for (PendingUpload* pending : batch)
            pending->done.release();
    }
}

void PostgresStore::keepBatch(const std::vector<PendingUpload*>& batch) {
    std::vector<std::int64_t> installs, times;
    std::vector<std::string> countries, networks, identities, names;
    std::vector<int> sent, rowUpload, scores, waves, difficulties, official;
    std::vector<std::int64_t> rowTimes;
    for (std::size_t k = 0; k < batch.size(); ++k) {
        const Upload& upload = *batch[k]->upload;
        installs.push_back(upload.installId);
        countries.push_back(upload.country);
        times.push_back(upload.time);
        networks.push_back(upload.clientNetwork);
        sent.push_back(static_cast<int>(upload.rows.size()));
        for (const StoredRow& row : upload.rows) {
            rowUpload.push_back(static_cast<int>(k + 1));
            identities.push_back(hexOf(row));
            names.push_back(row.name);
            scores.push_back(row.score);
            waves.push_back(row.wave);
            difficulties.push_back(row.difficulty);
            rowTimes.push_back(row.time);
            official.push_back(row.bOfficial ? 1 : 0);
        }
    }
    PostgresPool::Result result;
    {
        Lease lease = writePool.lease();
        result = lease.exec(KEEP_BATCH, {Param::of(numberArray(installs)), Param::of(textArray(countries)),
                                         Param::of(numberArray(times)), Param::of(textArray(networks)),
                                         Param::of(numberArray(sent)), Param::of(numberArray(rowUpload)),
                                         Param::of(textArray(identities)), Param::of(textArray(names)),
                                         Param::of(numberArray(scores)), Param::of(numberArray(waves)),
                                         Param::of(numberArray(difficulties)), Param::of(numberArray(rowTimes)),
                                         Param::of(numberArray(official))});
    }
    // The new rows of each upload: its identities kept, with their ids.
    std::vector<std::unordered_map<std::string, std::int64_t>> keptOf(batch.size());
    std::uint64_t xid = 0;
    std::vector<bool> bBlocked(batch.size(), false);
    for (int i = 0; i < result.rows(); ++i) {
        const std::size_t k = static_cast<std::size_t>(result.integer(i, 0) - 1);
        if (k >= batch.size())
            throw StoreError("the database answered for an upload it was not sent");
        if (result.integer(i, 4) != 0)
            bBlocked[k] = true;
        if (result.isNull(i, 1))
            continue;
        keptOf[k].emplace(result.text(i, 1), result.integer(i, 2));
        xid = std::strtoull(result.text(i, 3).c_str(), nullptr, 10);
    }
    std::vector<std::pair<std::int64_t, BoardIndex::Row>> newOfficial;
    std::vector<bool> bBestKnown(batch.size(), false);
    std::vector<std::string> knownBest;
    for (std::size_t k = 0; k < batch.size(); ++k) {
        const Upload& upload = *batch[k]->upload;
        UploadOutcome& outcome = batch[k]->outcome;
        outcome = {};
        if (bBlocked[k]) {
            outcome.bBlocked = true;
            continue;
        }
        outcome.bestInstall = upload.installId;
        outcome.bestCountry = upload.country;
        for (const StoredRow& row : upload.rows) {
            const auto kept = keptOf[k].find(hexOf(row));
            const bool bNew = kept != keptOf[k].end();
            if (row.bOfficial && (!outcome.best || row.score > outcome.best->score)) {
                outcome.best = row;
                bBestKnown[k] = !bNew;
            }
            if (bNew) {
                ++outcome.newRows;
                if (row.bOfficial) {
                    ++outcome.newOfficialRows;
                    newOfficial.push_back({kept->second, {row.score, row.wave, row.time, upload.installId, row.name,
                                                          row.difficulty, upload.country}});
                }
                keptOf[k].erase(kept);
            } else {
                ++outcome.knownRows;
            }
        }
        if (bBestKnown[k])
            knownBest.push_back(hexOf(*outcome.best));
    }
    // A best row that was known may have come first from another install:
    // the ranks are those of the entry that holds it.
    if (!knownBest.empty()) {
        std::unordered_map<std::string, std::pair<std::uint32_t, std::string>> holders;
        {
            Lease lease = writePool.lease();
            const PostgresPool::Result found = lease.exec(HOLDERS, {Param::of(textArray(knownBest))});
            for (int i = 0; i < found.rows(); ++i)
                holders[found.text(i, 0)] = {static_cast<std::uint32_t>(found.integer(i, 1)), found.text(i, 2)};
        }
        for (std::size_t k = 0; k < batch.size(); ++k) {
            if (!bBestKnown[k])
                continue;
            UploadOutcome& outcome = batch[k]->outcome;
            if (const auto holder = holders.find(hexOf(*outcome.best)); holder != holders.end()) {
                outcome.bestInstall = holder->second.first;
                outcome.bestCountry = holder->second.second;
            }
        }
    }
    if (xid != 0)
        notifyOthers();
    // Committed: the rows enter the boards before anyone is answered, unless
    // the feed has already brought them.
    std::unique_lock<std::shared_mutex> lock(boardsMutex);
    if (!newOfficial.empty() && !feedSnapshot.sees(xid)) {
        for (const auto& entry : newOfficial) {
            boards.add(entry.second);
            ++entered;
        }
        ownTransactions.insert(xid);
    }
    ++batchesEntered;
    for (PendingUpload* pending : batch)
        if (!pending->outcome.bBlocked)
            noteUploadTime(pending->upload->time);
    for (PendingUpload* pending : batch)
        if (pending->outcome.best)
            pending->outcome.bestRanks = uploadRanks(boards, pending->outcome.bestInstall, pending->outcome.bestCountry,
                                                     pending->outcome.best->name);
}

// The boards and the change feed.

PostgresStore::Snapshot PostgresStore::Snapshot::parse(const std::string& text) {
    Snapshot snapshot;
    snapshot.text = text;
    const char* p = text.c_str();
    char* end = nullptr;
    snapshot.xmin = std::strtoull(p, &end, 10);
    if (*end != ':')
        throw StoreError("the database gave a snapshot this store cannot read: " + text);
    snapshot.xmax = std::strtoull(end + 1, &end, 10);
    if (*end != ':')
        throw StoreError("the database gave a snapshot this store cannot read: " + text);
    for (p = end + 1; *p;) {
        snapshot.running.push_back(std::strtoull(p, &end, 10));
        if (end == p || (*end != ',' && *end != '\0'))
            throw StoreError("the database gave a snapshot this store cannot read: " + text);
        p = *end ? end + 1 : end;
    }
    return snapshot;
}

bool PostgresStore::Snapshot::sees(std::uint64_t xid) const {
    if (text.empty() || xid >= xmax)
        return false;
    return xid < xmin || std::find(running.begin(), running.end(), xid) == running.end();
}

bool PostgresStore::closing() {
    std::lock_guard<std::mutex> lock(feedMutex);
    return bClosing;
}

void PostgresStore::sleepFor(std::chrono::milliseconds time) {
    std::unique_lock<std::mutex> lock(feedMutex);
    feedWake.wait_for(lock, time, [&] { return bClosing; });
}

void PostgresStore::readBoards(Lease& lease, BoardIndex& into, std::int64_t* count) {
    lease.exec(std::string("DECLARE board_rows NO SCROLL CURSOR FOR ") + BOARD_ROWS);
    std::vector<BoardIndex::Row> rows;
    for (;;) {
        const PostgresPool::Result some = lease.exec("FETCH 50000 FROM board_rows");
        if (some.rows() == 0)
            break;
        for (int i = 0; i < some.rows(); ++i)
            rows.push_back(boardRow(some, i, 0));
    }
    lease.exec("CLOSE board_rows");
    into.addAll(rows);
    if (count)
        *count = static_cast<std::int64_t>(rows.size());
}

void PostgresStore::buildBoards() {
    ready();
    // The pages' cursors need the key: read before the boards are ready, so
    // that the pages come from memory alone while the database is away.
    cursorKey();
    BoardIndex made;
    std::int64_t rows = 0;
    Snapshot snapshot;
    {
        Lease lease = feedPool.lease();
        inSnapshot(lease, [&] {
            snapshot = Snapshot::parse(lease.exec("SELECT pg_current_snapshot()::text").text(0, 0));
            removalsSeen = lease.exec(LAST_REMOVAL).integer(0, 0);
            readBoards(lease, made, &rows);
            noteUploadTime(lease.exec(LAST_UPLOAD));
        });
    }
    std::unique_lock<std::shared_mutex> lock(boardsMutex);
    boards = std::move(made);
    feedSnapshot = std::move(snapshot);
    entered = rows;
    ++batchesEntered;
    bBoardsMade.store(true, std::memory_order_release);
}

void PostgresStore::catchUp(Lease& lease) {
    std::string previous;
    std::vector<std::uint64_t> own;
    {
        std::shared_lock<std::shared_mutex> lock(boardsMutex);
        previous = feedSnapshot.text;
        own.assign(ownTransactions.begin(), ownTransactions.end());
    }
    Snapshot now;
    PostgresPool::Result rows;
    PostgresPool::Result removals;
    inSnapshot(lease, [&] {
        now = Snapshot::parse(lease.exec("SELECT pg_current_snapshot()::text").text(0, 0));
        rows = lease.exec(NEW_ROWS, {Param::of(previous), Param::of(numberArray(own))});
        removals = lease.exec(NEW_REMOVALS, {Param::of(removalsSeen)});
        noteUploadTime(lease.exec(LAST_UPLOAD));
    });
    // A removal takes the install's or name's entries off the boards; the
    // rows it still has were all taken after the removal, so they go back.
    // They are read as committed now, past the look's snapshot, since this
    // server's own uploads may have entered some of them already; one that
    // the feed brings again later changes nothing, an entry being the best
    // of its rows.
    struct Removal {
        RowRemoval removal;
        std::vector<BoardIndex::Row> left;
    };
    std::vector<Removal> removed;
    for (int i = 0; i < removals.rows(); ++i) {
        Removal one;
        if (!removals.isNull(i, 1))
            one.removal.installId = static_cast<std::uint32_t>(removals.integer(i, 1));
        else
            one.removal.name = removals.text(i, 2);
        const PostgresPool::Result left =
            one.removal.installId
                ? lease.exec(ROWS_OF_INSTALL, {Param::of(static_cast<std::int64_t>(*one.removal.installId))})
                : lease.exec(ROWS_OF_NAME, {Param::of(*one.removal.name)});
        for (int r = 0; r < left.rows(); ++r)
            one.left.push_back(boardRow(left, r, 0));
        removed.push_back(std::move(one));
    }
    std::unique_lock<std::shared_mutex> lock(boardsMutex);
    bool bEntered = false;
    for (int i = 0; i < rows.rows(); ++i) {
        // A transaction of this server's that entered while the look ran.
        if (ownTransactions.count(std::strtoull(rows.text(i, 8).c_str(), nullptr, 10)))
            continue;
        boards.add(boardRow(rows, i, 1));
        ++entered;
        bEntered = true;
    }
    for (const Removal& one : removed) {
        boards.takeRemoval(one.removal, one.left);
        bEntered = true;
    }
    if (removals.rows() > 0)
        removalsSeen = removals.integer(removals.rows() - 1, 0);
    if (bEntered)
        ++batchesEntered;
    feedSnapshot = std::move(now);
    // No later look reads the rows of a transaction this snapshot sees.
    for (auto it = ownTransactions.begin(); it != ownTransactions.end();)
        it = feedSnapshot.sees(*it) ? ownTransactions.erase(it) : std::next(it);
}

void PostgresStore::notifyOthers() {
    {
        std::lock_guard<std::mutex> lock(notifyMutex);
        bNotifyWanted = true;
    }
    notifyWanted.notify_one();
}

void PostgresStore::notifyLoop() {
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(notifyMutex);
            notifyWanted.wait(lock, [&] { return bNotifyClosing || bNotifyWanted; });
            if (bNotifyClosing)
                return;
            // What commits after this is told by the next notification.
            bNotifyWanted = false;
        }
        try {
            Lease lease = notifyPool.lease();
            lease.exec("SELECT pg_notify($1, $2)", {Param::of(std::string(FEED_CHANNEL)), Param::of(feedToken)});
        } catch (const StoreError&) {
            // The other servers' feeds look within their poll interval.
        }
        std::unique_lock<std::mutex> lock(notifyMutex);
        notifyWanted.wait_for(lock, std::chrono::milliseconds(NOTIFY_GAP_MILLISECONDS), [&] { return bNotifyClosing; });
    }
}

void PostgresStore::feedLoop() {
    while (!closing()) {
        try {
            if (!bBoardsMade.load(std::memory_order_acquire))
                buildBoards();
            Lease lease = feedPool.lease();
            lease.exec(std::string("LISTEN ") + FEED_CHANNEL);
            // What was committed before the LISTEN took hold.
            catchUp(lease);
            while (!closing()) {
                pollfd wanted{PQsocket(lease.raw()), POLLIN, 0};
                const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(FEED_POLL_MILLISECONDS);
                bool bWoken = false;
                while (!bWoken && !closing() && std::chrono::steady_clock::now() < end) {
                    const int ready = ::poll(&wanted, 1, 100);
                    if (ready < 0 && errno != EINTR)
                        throw StoreUnavailable("the feed's connection failed");
                    if (ready > 0) {
                        if (PQconsumeInput(lease.raw()) == 0)
                            throw StoreUnavailable("the feed's connection broke");
                        while (PGnotify* notice = PQnotifies(lease.raw())) {
                            // This store's own rows are on its boards already.
                            if (feedToken != notice->extra)
                                bWoken = true;
                            PQfreemem(notice);
                        }
                    }
                }
                catchUp(lease);
            }
        } catch (const StoreError& error) {
            {
                std::unique_lock<std::shared_mutex> lock(boardsMutex);
                if (!bBoardsMade.load(std::memory_order_relaxed))
                    boardProblem = std::string("the boards cannot be made yet: ") + error.what();
            }
            sleepFor(std::chrono::seconds(1));
        }
    }
}

std::string PostgresStore::version() {
    std::shared_lock<std::shared_mutex> lock(boardsMutex);
    return std::to_string(batchesEntered);
}

std::int64_t PostgresStore::rowsEntered() {
    std::shared_lock<std::shared_mutex> lock(boardsMutex);
    return entered;
}

std::int64_t PostgresStore::boardEntries() {
    std::shared_lock<std::shared_mutex> lock(boardsMutex);
    return boards.entryCount();
}

std::int64_t PostgresStore::boardCount() {
    std::shared_lock<std::shared_mutex> lock(boardsMutex);
    return static_cast<std::int64_t>(boards.boardCount());
}

std::int64_t PostgresStore::boardSize(const BoardKey& board) {
    boardsReady();
    std::shared_lock<std::shared_mutex> lock(boardsMutex);
    return boards.size(board);
}

BoardPage PostgresStore::boardPage(const BoardKey& board, const std::optional<BoardPosition>& after,
                                   const std::optional<BoardPosition>& before, int limit) {
    boardsReady();
    std::shared_lock<std::shared_mutex> lock(boardsMutex);
    return boards.page(board, after, before, limit);
}

std::optional<BoardPage> PostgresStore::boardAround(const BoardKey& board, const std::string& name, int limit,
                                                    BoardPosition& found) {
    boardsReady();
    std::shared_lock<std::shared_mutex> lock(boardsMutex);
    return boards.around(board, name, limit, found);
}

BoardPage PostgresStore::boardNamed(const BoardKey& board, const std::string& name, int limit) {
    boardsReady();
    std::shared_lock<std::shared_mutex> lock(boardsMutex);
    return boards.named(board, name, limit);
}

std::int64_t PostgresStore::lastUploadTime() {
    if (bBoardsMade.load(std::memory_order_acquire))
        return lastUpload.load(std::memory_order_relaxed);
    ready();
    Lease lease = pool.lease();
    const PostgresPool::Result last = lease.exec(LAST_UPLOAD);
    return last.rows() ? last.integer(0, 0) : 0;
}

void PostgresStore::noteUploadTime(std::int64_t time) {
    std::int64_t seen = lastUpload.load(std::memory_order_relaxed);
    while (time > seen && !lastUpload.compare_exchange_weak(seen, time, std::memory_order_relaxed)) {
    }
}

void PostgresStore::noteUploadTime(const PostgresPool::Result& last) {
    if (last.rows())
        noteUploadTime(last.integer(0, 0));
}

RemovalOutcome PostgresStore::removeRows(const RowRemoval& removal, std::int64_t now) {
    RemovalOutcome outcome;
    const bool bInstall = removal.installId.has_value();
    const Param target = bInstall ? Param::of(static_cast<std::int64_t>(*removal.installId)) : Param::of(*removal.name);
    const std::string where = bInstall ? " WHERE install_id = $1" : " WHERE name = $1";
    transaction([&](Lease& lease) {
        outcome = {};
        // Uploads wait while the rows go, so that none of the install's or
        // name's rows arrives half-way.
        lease.exec("LOCK TABLE score_rows IN SHARE ROW EXCLUSIVE MODE");
        const PostgresPool::Result counts =
            lease.exec("SELECT count(*), coalesce(sum(official), 0) FROM score_rows" + where, {target});
        outcome.rows = counts.integer(0, 0);
        outcome.officialRows = counts.integer(0, 1);
        lease.exec("DELETE FROM score_rows" + where, {target});
        if (bInstall)
            outcome.uploads = lease.exec("DELETE FROM uploads" + where + " RETURNING id", {target}).rows();
        lease.exec("INSERT INTO removals (install_id, name, removal_time) VALUES ($1, $2, $3)",
                   {bInstall ? target : Param::null(), bInstall ? Param::null() : target, Param::of(now)});
        // The servers' feeds look at once (a look every second otherwise).
        lease.exec(std::string("SELECT pg_notify('") + FEED_CHANNEL + "', '')");
    });
    return outcome;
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
