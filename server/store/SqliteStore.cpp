/*
 * Keeps uploads, score rows, refusals, blocks and crash reports in an SQLite database, and the
 * boards in memory. Once the store is running, changes go through write(): the write thread runs
 * all waiting ones in one transaction, then the sync thread syncs the log while the boards thread
 * enters them in the boards, and a caller is answered when both are done. Reads borrow an idle
 * connection through Lease, or read the boards under boardsMutex. Two more threads copy the log
 * into the database and look for removals recorded in it.
 */
#include "server/store/SqliteStore.h"

#include "server/store/Migrations.h"
#include "server/http/ServerLimits.h"
#include "server/store/UploadRanks.h"

#include <algorithm>
#include <map>
#include <shared_mutex>
#include <sqlite3.h>

namespace {

// The statements, by what they do; each binds its values.
// An upload is entered with all its rows counted new, and its counts set
// again only when some were known.
constexpr char INSERT_UPLOAD[] = "INSERT INTO uploads (install_id, country, upload_time, client_network, new_rows, "
                                 "known_rows) VALUES (?, ?, ?, ?, ?, 0)";
constexpr char COUNT_UPLOAD_ROWS[] = "UPDATE uploads SET new_rows = ?, known_rows = ? WHERE id = ?";
// A row that meets a conflict is left as it was first stored, and sqlite3_changes() then gives 0:
// that is how storeUpload tells a known row from a new one.
constexpr char INSERT_ROW[] =
    "INSERT INTO score_rows (install_id, identity, name, score, wave, difficulty, row_time, official, country, "
    "upload_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING";
constexpr char HOLDER_OF_ROW[] = "SELECT install_id, country FROM score_rows WHERE identity = ? AND official = 1";
constexpr char LOAD_BOARDS[] =
    "SELECT score, wave, row_time, install_id, name, difficulty, country FROM score_rows "
    "WHERE official = 1 ORDER BY id";
// "excluded" is the row that could not be inserted. A reason standing at 10 rows and 2 uploads,
// refused again with 5 rows, goes to 15 and 3.
constexpr char COUNT_REFUSAL[] =
    "INSERT INTO refusals (reason, refused_rows, refused_uploads) VALUES (?, ?, 1) ON CONFLICT (reason) DO UPDATE "
    "SET refused_rows = refused_rows + excluded.refused_rows, refused_uploads = refused_uploads + 1";
constexpr char LIST_REFUSALS[] = "SELECT reason, refused_rows, refused_uploads FROM refusals ORDER BY reason";
// Every official row, one statement per combination of filters.
constexpr char TABLE_COLUMNS[] = "SELECT name, score, wave, difficulty, country, row_time FROM score_rows ";
// Among equal scores the earlier row_time comes first, then the lower id, so that the order has no
// ties.
constexpr char TABLE_ORDER[] = " ORDER BY score DESC, row_time, id LIMIT ?";
// A statement left on its row would hold the connection's read transaction
// open: reset it once read.
constexpr char LAST_UPLOAD[] = "SELECT upload_time FROM uploads ORDER BY id DESC LIMIT 1";
constexpr char INSERT_CRASH_REPORT[] = "INSERT INTO crash_reports (id, report_time, version) VALUES (?, ?, ?)";
constexpr char INSERT_CRASH_FILE[] = "INSERT INTO crash_files (report_id, name, data) VALUES (?, ?, ?)";
constexpr char LIST_CRASH_REPORTS[] = "SELECT id, report_time, version FROM crash_reports ORDER BY report_time, id";
constexpr char LIST_CRASH_FILES[] = "SELECT name, length(data) FROM crash_files WHERE report_id = ? ORDER BY name";
constexpr char GET_CRASH_REPORT[] = "SELECT report_time, version FROM crash_reports WHERE id = ?";
constexpr char GET_CRASH_FILES[] = "SELECT name, data FROM crash_files WHERE report_id = ? ORDER BY name";
constexpr char IS_BLOCKED[] = "SELECT count(*) FROM blocked_installs WHERE install_id = ?";
// An empty table gives 0, so that a first removal with id 1 counts as new.
constexpr char LAST_REMOVAL[] = "SELECT coalesce(max(id), 0) FROM removals";
constexpr char NEW_REMOVALS[] = "SELECT id, install_id, name FROM removals WHERE id > ? ORDER BY id";
constexpr char ADD_REMOVAL[] = "INSERT INTO removals (install_id, name, removal_time) VALUES (?, ?, ?)";
// The rows of an install or a name: what remove-rows counts and deletes,
// and what a server enters again after a removal (rows taken since).
constexpr char COUNT_ROWS_OF_INSTALL[] = "SELECT count(*), coalesce(sum(official), 0) FROM score_rows "
                                         "WHERE install_id = ?";
// sum() over no rows is null, which coalesce turns into 0 for a name without rows.
constexpr char COUNT_ROWS_OF_NAME[] = "SELECT count(*), coalesce(sum(official), 0) FROM score_rows WHERE name = ?";
constexpr char DELETE_ROWS_OF_INSTALL[] = "DELETE FROM score_rows WHERE install_id = ?";
constexpr char DELETE_ROWS_OF_NAME[] = "DELETE FROM score_rows WHERE name = ?";
constexpr char DELETE_UPLOADS_OF_INSTALL[] = "DELETE FROM uploads WHERE install_id = ?";
constexpr char OFFICIAL_ROWS_OF_INSTALL[] =
    "SELECT score, wave, row_time, install_id, name, difficulty, country FROM score_rows "
    "WHERE official = 1 AND install_id = ? ORDER BY id";
constexpr char OFFICIAL_ROWS_OF_NAME[] =
    "SELECT score, wave, row_time, install_id, name, difficulty, country FROM score_rows "
    "WHERE official = 1 AND name = ? ORDER BY id";
// An install blocked again gets the new reason but keeps its first blocked_time.
constexpr char BLOCK_INSTALL[] =
    "INSERT INTO blocked_installs (install_id, reason, blocked_time) VALUES (?, ?, ?) "
    "ON CONFLICT (install_id) DO UPDATE SET reason = excluded.reason";
constexpr char UNBLOCK_INSTALL[] = "DELETE FROM blocked_installs WHERE install_id = ?";
constexpr char COUNT_OLD_CRASH_REPORTS[] = "SELECT count(*) FROM crash_reports WHERE report_time < ?";
constexpr char COUNT_OLD_CRASH_FILES[] =
    "SELECT count(*), coalesce(sum(length(data)), 0) FROM crash_files "
    "WHERE report_id IN (SELECT id FROM crash_reports WHERE report_time < ?)";
// Chooses the files by their reports' times, so it has to run before the reports themselves are
// deleted.
constexpr char DELETE_OLD_CRASH_FILES[] =
    "DELETE FROM crash_files WHERE report_id IN (SELECT id FROM crash_reports WHERE report_time < ?)";
constexpr char DELETE_OLD_CRASH_REPORTS[] = "DELETE FROM crash_reports WHERE report_time < ?";
constexpr char COUNT_CRASH_REPORTS[] = "SELECT count(*) FROM crash_reports";

// The text depends on nothing but the two flags, so at most four statements end up prepared. The
// values stand in the order country, difficulty, limit, and tableRows() has to bind them in that
// order.
std::string tableStatement(bool bCountry, bool bDifficulty) {
    std::string sql = std::string(TABLE_COLUMNS) + "WHERE official = 1";
    if (bCountry)
        sql += " AND country = ?";
    if (bDifficulty)
        sql += " AND difficulty = ?";
    return sql + TABLE_ORDER;
}

} // namespace

// One database connection and its prepared statements. One thread at a time.
class SqliteStore::Connection {
public:
    explicit Connection(const std::string& path) {
        // NOMUTEX leaves out SQLite's own lock on the connection, which is why one must not be
        // used by two threads at once.
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW;
        if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
            const std::string message = db ? sqlite3_errmsg(db) : "out of memory";
            // The destructor does not run when the constructor throws, so the handle is closed
            // here, after its message has been copied.
            sqlite3_close(db);
            db = nullptr;
            throw StoreError("cannot open " + path + ": " + message);
        }
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, ServerLimits::STORE_BUSY_MILLISECONDS);
        // SQLite sets this per connection, so each one has to ask for it.
        execute("PRAGMA foreign_keys = ON");
        execute("PRAGMA synchronous = FULL");
    }
    ~Connection() {
        // sqlite3_close refuses to close a connection that still has statements, so they go first.
        for (auto& [sql, statement] : statements)
            sqlite3_finalize(statement);
        sqlite3_close(db);
    }

    // A statement without values or results.
    void execute(const std::string& sql) {
        char* message = nullptr;
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            // The text is copied before SQLite's message is freed.
            const std::string text = message ? message : sqlite3_errmsg(db);
            sqlite3_free(message);
            throw StoreError("the store failed: " + text);
        }
    }

    // A statement without values or results that runs often: prepared once.
    void run(const char* sql) { step(prepare(sql)); }

    // The prepared statement of sql, reset and with its values cleared.
    sqlite3_stmt* prepare(const std::string& sql) {
        // A reference into the map: a first use stores the new statement there, and a failed
        // prepare leaves null, so that the next call tries again. The same SQL gives the same
        // statement, so do not prepare it again while still reading its rows.
        sqlite3_stmt*& statement = statements[sql];
        if (statement == nullptr &&
            sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK)
            fail();
        // The result of the reset repeats an error of the last run, which step() has already
        // thrown, so it is not looked at. Values outlive a reset and are cleared on their own.
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        return statement;
    }

    // Steps the statement: true for a row, false when done.
    bool step(sqlite3_stmt* statement) {
        // A statement that failed here needs no care from the caller: the next prepare() resets
        // it.
        const int result = sqlite3_step(statement);
        if (result == SQLITE_ROW)
            return true;
        if (result != SQLITE_DONE)
            fail();
        return false;
    }

    // Values are counted from 1 here, while the columns of a result are counted from 0.
    void bind(sqlite3_stmt* statement, int at, std::int64_t value) { check(sqlite3_bind_int64(statement, at, value)); }
    void bind(sqlite3_stmt* statement, int at, const std::string& text) {
        // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's string may go before the
        // statement is stepped.
        check(sqlite3_bind_text(statement, at, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
    }
    void bindBlob(sqlite3_stmt* statement, int at, const void* data, std::size_t size) {
        check(sqlite3_bind_blob64(statement, at, data, size, SQLITE_TRANSIENT));
    }

    // The one number a counting statement gives.
    std::int64_t single(sqlite3_stmt* statement) {
        if (!step(statement))
            throw StoreError("the store gave no count");
        const std::int64_t value = sqlite3_column_int64(statement, 0);
        // Steps past the one row, so that the statement ends and does not keep its read
        // transaction open.
        step(statement);
        return value;
    }

    static std::string text(sqlite3_stmt* statement, int column) {
        // The text is asked for before its size, so that the size is that of the UTF-8 form. Null
        // becomes an empty string, and a zero byte inside the text is kept.
        const unsigned char* value = sqlite3_column_text(statement, column);
        return value ? std::string(reinterpret_cast<const char*>(value),
                                   static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))
                     : std::string();
    }
    static std::string blob(sqlite3_stmt* statement, int column) {
        // A blob of no bytes also comes back as a null pointer, so it cannot be told from null
        // here.
        const void* value = sqlite3_column_blob(statement, column);
        return value ? std::string(static_cast<const char*>(value),
                                   static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))
                     : std::string();
    }

    // Good until the next insert on this connection: read it at once.
    std::int64_t lastRowId() { return sqlite3_last_insert_rowid(db); }
    int changes() { return sqlite3_changes(db); }

    [[noreturn]] void fail() { throw StoreError(std::string("the store failed: ") + sqlite3_errmsg(db)); }
    void check(int result) {
        if (result != SQLITE_OK)
            fail();
    }

    // Runs work inside BEGIN IMMEDIATE ... COMMIT; rolls back when it throws.
    template <class Work> auto transaction(Work&& work) {
        // Takes the write lock at the start. A transaction that reads first and asks for the lock
        // later can be refused because another connection has written in between.
        execute("BEGIN IMMEDIATE");
        try {
            if constexpr (std::is_void_v<decltype(work())>) {
                work();
                execute("COMMIT");
            } else {
                // The result is held over the COMMIT, so the caller gets it only if the commit
                // succeeded. Work without a result needs the branch above, as void cannot be held.
                auto result = work();
                execute("COMMIT");
                return result;
            }
        } catch (...) {
            // Calls SQLite directly instead of execute(), so that a failing rollback cannot throw
            // in place of the first error.
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    sqlite3* db = nullptr;

private:
    // By the text of the SQL. Statements stay prepared until the connection is destroyed.
    std::map<std::string, sqlite3_stmt*> statements;
};

// Borrows an idle connection for as long as the object lives. The constructor waits, without a
// limit, until one is free; the destructor puts it back and wakes one waiter. Do not take a second
// lease while holding one: with a single connection in the pool the thread would wait for itself.
class SqliteStore::Lease {
public:
    explicit Lease(SqliteStore& store) : store(store) {
        std::unique_lock<std::mutex> lock(store.mutex);
        store.released.wait(lock, [&] { return !store.idle.empty(); });
        connection = std::move(store.idle.back());
        store.idle.pop_back();
    }
    ~Lease() {
        {
            // The lock ends before the notify, so that the woken thread does not run straight into
            // it.
            std::lock_guard<std::mutex> lock(store.mutex);
            store.idle.push_back(std::move(connection));
        }
        store.released.notify_one();
    }
    Connection* operator->() { return connection.get(); }
    Connection& operator*() { return *connection; }

private:
    SqliteStore& store;
    std::unique_ptr<Connection> connection;
};

// Brings the store up in an order that matters: log mode, schema, cursor key, boards, the other
// connections, and the threads last, when what they use is in place. Until the write thread runs,
// write() would wait for ever, so the work here uses the first connection directly.
SqliteStore::SqliteStore(const std::string& folder, int connections) : path(folder + "/" + FILE_NAME) {
    auto first = std::make_unique<Connection>(path);
    sqlite3_stmt* mode = first->prepare("PRAGMA journal_mode = WAL");
    if (!first->step(mode) || Connection::text(mode, 0) != "wal")
        throw StoreError("the store " + path + " cannot use a write-ahead log");
    first->step(mode);
    const std::span<const Migration> migrations = sqliteMigrations();
    // Takes the last migration as the newest: the list has to be in rising order of version.
    const int latest = migrations.empty() ? 0 : migrations.back().version;
    // The version is read under the write lock, so that two programs starting together do not both
    // migrate. With version 2 in the file and migrations 1 to 4, it runs 3 and 4 and then records
    // 4; if one fails, the file stays at 2.
    first->transaction([&] {
        const int version = static_cast<int>(first->single(first->prepare("PRAGMA user_version")));
        if (version > latest)
            throw StoreError("the store " + path + " has schema version " + std::to_string(version) +
                             ", newer than this program's " + std::to_string(latest));
        for (const Migration& migration : migrations)
            if (migration.version > version)
                first->execute(migration.sql);
        if (latest > version)
            first->execute("PRAGMA user_version = " + std::to_string(latest));
    });
    {
        sqlite3_stmt* key = first->prepare("SELECT key FROM server_keys WHERE name = 'cursor'");
        const std::string bytes = first->step(key) ? Connection::blob(key, 0) : std::string();
        // The size has to match exactly, as the copy below fills the whole array and must not run
        // past it.
        if (bytes.size() != cursorKeyBytes.size())
            throw StoreError("the store " + path + " has no cursor key");
        std::copy(bytes.begin(), bytes.end(), cursorKeyBytes.begin());
        first->step(key);
    }
    // One transaction for all the reads. If a removal were committed between reading its number
    // and reading the rows, removalsSeen would not match the boards.
    first->transaction([&] {
        // The boards from the official rows, in the order they came, and
        // the removals they already lack.
        removalsSeen = first->single(first->prepare(LAST_REMOVAL));
        std::vector<BoardIndex::Row> official;
        sqlite3_stmt* all = first->prepare(LOAD_BOARDS);
        while (first->step(all))
            official.push_back(
                {sqlite3_column_int(all, 0), sqlite3_column_int(all, 1), sqlite3_column_int64(all, 2),
                 static_cast<std::uint32_t>(sqlite3_column_int64(all, 3)), Connection::text(all, 4),
                 sqlite3_column_int(all, 5), Connection::text(all, 6)});
        boards.addAll(official);
        // A store without uploads gives the time 0.
        sqlite3_stmt* last = first->prepare(LAST_UPLOAD);
        lastUpload.store(first->step(last) ? sqlite3_column_int64(last, 0) : 0);
        sqlite3_reset(last);
    });
    // The writer's commits write the log without syncing it: the sync
    // thread syncs it after each batch, while the next batch runs, and only
    // then are the batch's callers answered.
    first->execute("PRAGMA synchronous = NORMAL");
    log.open(path + "-wal");
    // From here on the connection is used by the write thread alone.
    writer = std::move(first);
    // At least one connection, or the first Lease would wait for ever.
    for (int i = 0; i < std::max(1, connections); ++i)
        idle.push_back(std::make_unique<Connection>(path));
    // The log is copied into the database by a thread of its own rather
    // than by the commit that fills it, so that no batch waits for a copy
    // and its fsync.
    checkpointer = std::make_unique<Connection>(path);
    // SQLite's automatic checkpoint is itself such a hook, and a connection has one: setting this
    // one turns the automatic checkpoint off.
    sqlite3_wal_hook(writer->db, &SqliteStore::logGrew, this);
    checkpointThread = std::thread([this] { checkpointLoop(); });
    syncThread = std::thread([this] { syncLoop(); });
    boardsThread = std::thread([this] { boardsLoop(); });
    writeThread = std::thread([this] { writeLoop(); });
    removalThread = std::thread([this] { removalLoop(); });
}

// Looks for new removals every REMOVAL_POLL. wait_for gives false when the time is up, which runs
// another round, and true once the destructor has set bRemovalsEnded, which ends the loop at once
// instead of after a full interval.
void SqliteStore::removalLoop() {
    std::unique_lock<std::mutex> lock(removalMutex);
    while (!removalWanted.wait_for(lock, REMOVAL_POLL, [&] { return bRemovalsEnded; })) {
        // Released during the work, so that the destructor can set its flag while a poll is
        // running.
        lock.unlock();
        try {
            applyRemovals();
        } catch (const StoreError&) {
            // Tried again at the next poll.
        }
        lock.lock();
    }
}

// Brings the boards up to date with removals recorded in the database, whether by removeRows()
// here or through another connection to the same file. A cheap read finds out whether there are
// any, so that an idle poll costs no write. Called by the removal thread and by removeRows().
void SqliteStore::applyRemovals() {
    {
        // The block gives the connection back before the wait in write().
        Lease db(*this);
        if (db->single(db->prepare(LAST_REMOVAL)) <= removalsSeen.load())
            return;
    }
    // One removal, with the official rows that match its install or name at the time of reading.
    struct Found {
        std::int64_t id;
        RowRemoval removal;
        std::vector<BoardIndex::Row> left;
    };
    std::vector<Found> found;
    // Through the writer, so that no upload commits between the rows read
    // here and the boards brought up to date (the boards take the batches
    // in the order they were committed).
    write(
        [&](Connection& db) {
            found.clear();
            sqlite3_stmt* list = db.prepare(NEW_REMOVALS);
            db.bind(list, 1, removalsSeen.load());
            while (db.step(list)) {
                Found one{sqlite3_column_int64(list, 0), {}, {}};
                // The type is asked for because a null would read as 0, which could not be told
                // from an install with id 0.
                if (sqlite3_column_type(list, 1) != SQLITE_NULL)
                    one.removal.installId = static_cast<std::uint32_t>(sqlite3_column_int64(list, 1));
                else
                    one.removal.name = Connection::text(list, 2);
                found.push_back(std::move(one));
            }
            // The removed rows are already gone from the table, so what is found was entered
            // since. If a name is removed and then sends a new score, that one row is in left and
            // the boards are told of it.
            for (Found& one : found) {
                sqlite3_stmt* rows = db.prepare(one.removal.installId ? OFFICIAL_ROWS_OF_INSTALL : OFFICIAL_ROWS_OF_NAME);
                if (one.removal.installId)
                    db.bind(rows, 1, static_cast<std::int64_t>(*one.removal.installId));
                else
                    db.bind(rows, 1, *one.removal.name);
                while (db.step(rows))
                    one.left.push_back({sqlite3_column_int(rows, 0), sqlite3_column_int(rows, 1),
                                        sqlite3_column_int64(rows, 2),
                                        static_cast<std::uint32_t>(sqlite3_column_int64(rows, 3)),
                                        Connection::text(rows, 4), sqlite3_column_int(rows, 5),
                                        Connection::text(rows, 6)});
            }
        },
        [&] {
            // Runs on the boards thread with boardsMutex held. removalsSeen moves on after each
            // removal, so that one that throws, and those after it, are found again by a later
            // call.
            for (const Found& one : found) {
                boards.takeRemoval(one.removal, one.left);
                removalsSeen = one.id;
            }
        });
}

// SQLite calls this on the write thread after a commit to the log, with the number of pages now in
// it. It notes the length and wakes the checkpoint thread once the log is long enough, leaving the
// copying to that thread.
int SqliteStore::logGrew(void* store, sqlite3*, const char*, int pages) {
    SqliteStore& self = *static_cast<SqliteStore*>(store);
    // Needs no lock: restartLogWhenLong(), which reads it, runs on the same thread.
    self.logPages = pages;
    if (pages >= CHECKPOINT_PAGES) {
        {
            std::lock_guard<std::mutex> lock(self.checkpointMutex);
            self.bCheckpointWanted = true;
        }
        self.checkpointWanted.notify_one();
    }
    // Another result would be reported as an error of the commit, although the commit has been
    // made.
    return SQLITE_OK;
}

// Runs a checkpoint when the log has grown or restartLogWhenLong() asks for one. Several wishes
// that come in during a checkpoint are met together by the next.
void SqliteStore::checkpointLoop() {
    std::unique_lock<std::mutex> lock(checkpointMutex);
    for (;;) {
        checkpointWanted.wait(lock, [&] { return bCheckpointWanted || bCheckpointsEnded; });
        if (bCheckpointsEnded)
            return;
        bCheckpointWanted = false;
        // Noted before the checkpoint starts, so that a request made while it runs does not count
        // as served. If request 4 arrives during the checkpoint for 3, restartsCheckpointed
        // becomes 3, and the flag, set again, brings another round.
        const std::uint64_t serving = restartsAsked;
        // The write thread takes this mutex in logGrew(), so it must not be held while pages are
        // copied.
        lock.unlock();
        // Passive: it copies what no reader still needs and never holds up
        // the writer; what it leaves, the next one copies.
        sqlite3_wal_checkpoint_v2(checkpointer->db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        lock.lock();
        // A checkpoint started by growth alone serves no new request, so nobody is woken.
        if (serving != restartsCheckpointed) {
            restartsCheckpointed = serving;
            checkpointDone.notify_all();
        }
    }
}

// Pauses the write thread now and then so that a checkpoint can catch up with the log. SQLite
// starts the log again from its beginning only when all of it has been copied and no reader still
// uses it; under steady writing new pages would keep arriving and the file would keep growing.
// Runs on the write thread, so nothing is committed during the pause.
void SqliteStore::restartLogWhenLong() {
    if (logPages < logPagesAtRest + LOG_RESTART_PAGES) {
        if (logPages < logPagesAtRest)
            logPagesAtRest = 0; // the log began again
        return;
    }
    // Held from the request to the wait, so that the answer cannot come before this thread is
    // listening.
    std::unique_lock<std::mutex> lock(checkpointMutex);
    const std::uint64_t asked = ++restartsAsked;
    bCheckpointWanted = true;
    checkpointWanted.notify_one();
    // Waits for a checkpoint that began after the request, but no longer than REST_MAX, so that a
    // slow copy does not hold up writes for longer than that.
    checkpointDone.wait_for(lock, REST_MAX, [&] { return restartsCheckpointed >= asked || bCheckpointsEnded; });
    // The next pause is measured from here. If a reader kept the log from starting again, another
    // LOG_RESTART_PAGES have to be added first, instead of a pause after each batch.
    logPagesAtRest = logPages;
}

// Hands work to the write thread and waits for the outcome. work runs there, inside the batch's
// transaction; committed runs later on the boards thread, under boardsMutex. As the caller waits,
// both may use its locals by reference. Neither may call write() itself, and the caller must not
// hold boardsMutex: the thread it waits for would be waiting for it.
void SqliteStore::write(const std::function<void(Connection&)>& work,
                        const std::function<void()>& committed) {
    // Lives on the caller's stack. The queues hold pointers to it, which stay good because the
    // caller does not leave before done is released.
    PendingWrite mine{&work, &committed, nullptr, {}};
    {
        std::lock_guard<std::mutex> lock(writeMutex);
        waitingWrites.push_back(&mine);
    }
    writeWanted.notify_one();
    mine.done.acquire();
    if (mine.error)
        std::rethrow_exception(mine.error);
    // By now the change is committed and in the boards; the exception tells the caller that it may
    // not outlast a loss of power.
    if (!mine.syncFailure.empty())
        throw StoreError("the store's log could not be synced: " + mine.syncFailure);
}

// The sync thread and the boards thread each call this once per write, in either order, and the
// later one, which finds 1, releases the caller. The memory order lets the caller see what both
// have written. Do not touch pending afterwards: the caller may have returned, and the object with
// it.
void SqliteStore::stageDone(PendingWrite* pending) {
    if (pending->stagesLeft.fetch_sub(1, std::memory_order_acq_rel) == 1)
        pending->done.release();
}

// Takes whatever is waiting as one batch, runs it and passes it to the other two stages. Writes
// that arrive during a batch gather for the next: 20 of them then share one transaction and
// usually one sync.
void SqliteStore::writeLoop() {
    for (;;) {
        Batch batch;
        {
            std::unique_lock<std::mutex> lock(writeMutex);
            writeWanted.wait(lock, [&] { return !waitingWrites.empty() || bWritesClosing; });
            // Empty here means that the store is closing. Writes still waiting at that time are
            // run first.
            if (waitingWrites.empty())
                break;
            batch.swap(waitingWrites);
        }
        runBatch(batch);
        {
            std::lock_guard<std::mutex> lock(syncMutex);
            // Copied here and moved into the other queue below; the move empties batch, so it has
            // to come second.
            syncing.insert(syncing.end(), batch.begin(), batch.end());
        }
        syncWanted.notify_one();
        {
            std::lock_guard<std::mutex> lock(boardsQueueMutex);
            boarding.push_back(std::move(batch));
        }
        boardsWanted.notify_one();
        // Comes after both hand-overs, so that a pause does not delay the answers of this batch.
        restartLogWhenLong();
    }
    {
        // Set after the last batch is queued, so that the other loops empty their queues before
        // they end.
        std::lock_guard<std::mutex> lock(syncMutex);
        bWritesEnded = true;
    }
    syncWanted.notify_one();
    {
        std::lock_guard<std::mutex> lock(boardsQueueMutex);
        bBoardsEnded = true;
    }
    boardsWanted.notify_one();
}

// Syncs the log for whatever batches are queued. They were committed before they were queued, so a
// sync started afterwards covers them. Writes that failed pass through as well, since their
// callers wait for this stage too.
void SqliteStore::syncLoop() {
    for (;;) {
        Batch ready;
        {
            std::unique_lock<std::mutex> lock(syncMutex);
            syncWanted.wait(lock, [&] { return !syncing.empty() || bWritesEnded; });
            if (syncing.empty())
                return;
            ready.swap(syncing);
        }
        // One sync answers every batch committed since the last.
        const std::string failure = log.sync();
        for (PendingWrite* pending : ready) {
            // Goes into a field of its own, not into error, which the boards thread may be reading
            // or setting at the same moment.
            if (!failure.empty())
                pending->syncFailure = failure;
            stageDone(pending);
        }
    }
}

void SqliteStore::boardsLoop() {
    for (;;) {
        std::vector<Batch> ready;
        {
            std::unique_lock<std::mutex> lock(boardsQueueMutex);
            boardsWanted.wait(lock, [&] { return !boarding.empty() || bBoardsEnded; });
            if (boarding.empty())
                return;
            ready.swap(boarding);
        }
        // What is committed enters the boards in the order it was
        // committed, before any of its callers is answered or the version
        // moves past it, so that no page shows less than a reply has said.
        for (const Batch& batch : ready) {
            {
                // Locked per batch: a reader sees all of a batch or none of it, and can get in
                // between two batches.
                std::unique_lock<std::shared_mutex> lock(boardsMutex);
                // A failed write is passed over, and so is one without a second step.
                for (PendingWrite* pending : batch)
                    if (!pending->error && *pending->committed) {
                        try {
                            (*pending->committed)();
                        } catch (...) {
                            // Stays with this one write and is thrown to its caller; the rest of
                            // the batch still enters the boards.
                            pending->error = std::current_exception();
                        }
                    }
            }
            // Once per batch, however many writes it held or how many failed.
            commits.fetch_add(1, std::memory_order_release);
            for (PendingWrite* pending : batch)
                stageDone(pending);
        }
    }
}

// Runs a batch as one transaction, with a savepoint around each write, so that a failing one is
// undone alone. If the second of three throws, the first and third are still committed and the
// second's caller gets its error. When the transaction as a whole cannot begin, go on or commit,
// all callers in the batch get an error.
void SqliteStore::runBatch(const Batch& batch) {
    Connection& db = *writer;
    // Keeps an error that a write already has, as it says more about that write.
    auto failAll = [&](std::exception_ptr error) {
        for (PendingWrite* pending : batch)
            if (!pending->error)
                pending->error = error;
    };
    try {
        db.execute("BEGIN IMMEDIATE");
    } catch (...) {
        failAll(std::current_exception());
        return;
    }
    for (PendingWrite* pending : batch) {
        try {
            db.run("SAVEPOINT one_write");
            (*pending->work)(db);
            db.run("RELEASE one_write");
        } catch (...) {
            pending->error = std::current_exception();
            // Autocommit being on again means that SQLite has already ended the transaction, and
            // the savepoints with it. Otherwise ROLLBACK TO undoes the write but leaves the
            // savepoint standing, so a RELEASE has to follow.
            if (sqlite3_get_autocommit(db.db) ||
                sqlite3_exec(db.db, "ROLLBACK TO one_write; RELEASE one_write", nullptr, nullptr, nullptr) !=
                    SQLITE_OK) {
                // SQLite gave up the whole transaction (a full disk, say):
                // nothing of the batch is kept.
                sqlite3_exec(db.db, "ROLLBACK", nullptr, nullptr, nullptr);
                // This reaches the writes that had succeeded before as well as those not yet run.
                failAll(std::make_exception_ptr(StoreError("the store's transaction was lost")));
                return;
            }
        }
    }
    try {
        db.execute("COMMIT");
    } catch (...) {
        // A COMMIT can fail and leave the transaction open, and the next batch's BEGIN would then
        // fail. Without an open transaction this does nothing.
        sqlite3_exec(db.db, "ROLLBACK", nullptr, nullptr, nullptr);
        failAll(std::current_exception());
    }
}


// Ends the threads in the order of their dependence. The removal thread goes first, as it may be
// waiting in write(). The write thread then finishes its queue and tells the sync and boards
// threads to end after theirs. The checkpoint thread goes last, since the write thread may be
// waiting for it in restartLogWhenLong().
SqliteStore::~SqliteStore() {
    {
        std::lock_guard<std::mutex> lock(removalMutex);
        bRemovalsEnded = true;
    }
    removalWanted.notify_one();
    if (removalThread.joinable())
        removalThread.join();
    {
        std::lock_guard<std::mutex> lock(writeMutex);
        bWritesClosing = true;
    }
    writeWanted.notify_one();
    if (writeThread.joinable())
        writeThread.join();
    if (syncThread.joinable())
        syncThread.join();
    if (boardsThread.joinable())
        boardsThread.join();
    {
        std::lock_guard<std::mutex> lock(checkpointMutex);
        bCheckpointsEnded = true;
    }
    checkpointWanted.notify_one();
    if (checkpointThread.joinable())
        checkpointThread.join();
}

int SqliteStore::schemaVersion() {
    Lease db(*this);
    return static_cast<int>(db->single(db->prepare("PRAGMA user_version")));
}

// Stores an upload with its rows and gives the ranks of its best official row. The first function
// writes the tables and collects in entered what the boards have to learn; the second, run after
// the commit, adds that to the boards and reads the ranks.
UploadOutcome SqliteStore::storeUpload(const Upload& upload) {
    UploadOutcome outcome;
    std::vector<BoardIndex::Row> entered;
    write(
        [&](Connection& connection) {
            Connection* db = &connection;
            outcome = UploadOutcome{};
            entered.clear();
            // Asked in the same transaction as the inserts, so no block can come in between. A
            // blocked upload writes nothing.
            sqlite3_stmt* blocked = db->prepare(IS_BLOCKED);
            db->bind(blocked, 1, static_cast<std::int64_t>(upload.installId));
            if (db->single(blocked) > 0) {
                outcome.bBlocked = true;
                return;
            }
            sqlite3_stmt* insert = db->prepare(INSERT_UPLOAD);
            db->bind(insert, 1, static_cast<std::int64_t>(upload.installId));
            db->bind(insert, 2, upload.country);
            db->bind(insert, 3, upload.time);
            db->bind(insert, 4, upload.clientNetwork);
            db->bind(insert, 5, static_cast<std::int64_t>(upload.rows.size()));
            db->step(insert);
            // Read before the rows go in, as each row inserted would replace it.
            const std::int64_t uploadId = db->lastRowId();
            bool bBestKnown = false;

            for (const StoredRow& row : upload.rows) {
                sqlite3_stmt* add = db->prepare(INSERT_ROW);
                db->bind(add, 1, static_cast<std::int64_t>(upload.installId));
                db->bindBlob(add, 2, row.identity.data(), row.identity.size());
                db->bind(add, 3, row.name);
                db->bind(add, 4, row.score);
                db->bind(add, 5, row.wave);
                db->bind(add, 6, row.difficulty);
                db->bind(add, 7, row.time);
                db->bind(add, 8, row.bOfficial ? 1 : 0);
                db->bind(add, 9, upload.country);
                db->bind(add, 10, uploadId);
                db->step(add);
                if (db->changes() == 1) {
                    ++outcome.newRows;
                    outcome.newOfficialRows += row.bOfficial ? 1 : 0;
                    if (row.bOfficial)
                        entered.push_back({row.score, row.wave, row.time, upload.installId, row.name,
                                           row.difficulty, upload.country});
                } else {
                    ++outcome.knownRows;
                }
                // A later row has to beat the best, not equal it: of official scores 300, 500 and
                // 500 the second row is kept.
                if (row.bOfficial && (!outcome.best || row.score > outcome.best->score)) {
                    outcome.best = row;
                    // Still speaks of this row's insert, since no other statement has run since.
                    bBestKnown = db->changes() != 1;
                }
            }
            outcome.bestInstall = upload.installId;
            outcome.bestCountry = upload.country;
            if (outcome.best && bBestKnown) {
                // Another install may have sent it first: the ranks are of its entry.
                sqlite3_stmt* holder = db->prepare(HOLDER_OF_ROW);
                db->bindBlob(holder, 1, outcome.best->identity.data(), outcome.best->identity.size());
                // Without an official row of that identity, the upload's own install and country
                // stand.
                if (db->step(holder)) {
                    outcome.bestInstall = static_cast<std::uint32_t>(sqlite3_column_int64(holder, 0));
                    outcome.bestCountry = Connection::text(holder, 1);
                }
                db->step(holder);
            }
            // An upload of 10 rows with 3 known was entered as 10 new and 0 known, and is set to 7
            // and 3 here. One with nothing known saves the update.
            if (outcome.knownRows > 0) {
                sqlite3_stmt* counts = db->prepare(COUNT_UPLOAD_ROWS);
                db->bind(counts, 1, outcome.newRows);
                db->bind(counts, 2, outcome.knownRows);
                db->bind(counts, 3, uploadId);
                db->step(counts);
            }
        },
        [&] {
            // The time the upload carries, not the time of the commit.
            if (!outcome.bBlocked)
                lastUpload.store(upload.time, std::memory_order_relaxed);
            for (const BoardIndex::Row& row : entered)
                boards.add(row);
            // Read after the rows are added and under the same lock, so that the ranks include
            // this upload.
            if (outcome.best)
                outcome.bestRanks = uploadRanks(boards, outcome.bestInstall, outcome.bestCountry, outcome.best->name);
        });
    return outcome;
}

// Each call adds one refused upload and its rows to the reason's count.
void SqliteStore::countRefusal(const std::string& reason, int rows) {
    write([&](Connection& connection) {
        Connection* db = &connection;
        sqlite3_stmt* count = db->prepare(COUNT_REFUSAL);
        db->bind(count, 1, reason);
        db->bind(count, 2, rows);
        db->step(count);
    });
}

std::vector<RefusalCount> SqliteStore::refusalCounts() {
    Lease db(*this);
    std::vector<RefusalCount> counts;
    sqlite3_stmt* list = db->prepare(LIST_REFUSALS);
    while (db->step(list))
        counts.push_back({Connection::text(list, 0), sqlite3_column_int64(list, 1), sqlite3_column_int64(list, 2)});
    return counts;
}

std::vector<TableRow> SqliteStore::tableRows(const TableQuery& query) {
    Lease db(*this);
    sqlite3_stmt* select = db->prepare(tableStatement(query.country.has_value(), query.difficulty.has_value()));
    // The limit's place depends on the filters: 1 without any, 2 with one, 3 with both.
    int at = 1;
    if (query.country)
        db->bind(select, at++, *query.country);
    if (query.difficulty)
        db->bind(select, at++, *query.difficulty);
    db->bind(select, at, query.limit);
    std::vector<TableRow> rows;
    while (db->step(select)) {
        TableRow row;
        row.name = Connection::text(select, 0);
        row.score = sqlite3_column_int(select, 1);
        row.wave = sqlite3_column_int(select, 2);
        row.difficulty = sqlite3_column_int(select, 3);
        row.country = Connection::text(select, 4);
        row.time = sqlite3_column_int64(select, 5);
        rows.push_back(std::move(row));
    }
    return rows;
}

// The report and its files are one write: if a file fails, the report's row is undone with it.
void SqliteStore::storeCrashReport(const CrashReport& report) {
    write([&](Connection& connection) {
        Connection* db = &connection;
        sqlite3_stmt* insert = db->prepare(INSERT_CRASH_REPORT);
        db->bind(insert, 1, report.id);
        db->bind(insert, 2, report.time);
        db->bind(insert, 3, report.version);
        db->step(insert);
        for (const CrashFile& file : report.files) {
            sqlite3_stmt* add = db->prepare(INSERT_CRASH_FILE);
            db->bind(add, 1, report.id);
            db->bind(add, 2, file.name);
            db->bindBlob(add, 3, file.data.data(), file.data.size());
            db->step(add);
        }
    });
}

std::vector<CrashReportSummary> SqliteStore::crashReports() {
    Lease db(*this);
    std::vector<CrashReportSummary> reports;
    sqlite3_stmt* list = db->prepare(LIST_CRASH_REPORTS);
    while (db->step(list))
        reports.push_back({Connection::text(list, 0), sqlite3_column_int64(list, 1), Connection::text(list, 2), {}});
    // The list has been read to its end before the files are asked for, one query per report.
    for (CrashReportSummary& report : reports) {
        sqlite3_stmt* files = db->prepare(LIST_CRASH_FILES);
        db->bind(files, 1, report.id);
        while (db->step(files))
            report.files.emplace_back(Connection::text(files, 0), sqlite3_column_int64(files, 1));
    }
    return reports;
}

std::optional<CrashReport> SqliteStore::crashReport(const std::string& id) {
    Lease db(*this);
    sqlite3_stmt* get = db->prepare(GET_CRASH_REPORT);
    db->bind(get, 1, id);
    if (!db->step(get))
        return std::nullopt;
    CrashReport report;
    report.id = id;
    report.time = sqlite3_column_int64(get, 0);
    report.version = Connection::text(get, 1);
    // Steps on from the row, so that this statement is finished before the files are read.
    db->step(get);
    sqlite3_stmt* files = db->prepare(GET_CRASH_FILES);
    db->bind(files, 1, id);
    while (db->step(files))
        report.files.push_back({Connection::text(files, 0), Connection::blob(files, 1)});
    return report;
}

// The boards are read under the lock the writer takes to bring them up to
// date, so that a page, its ranks and its board's size come from one state.
std::int64_t SqliteStore::boardSize(const BoardKey& board) {
    std::shared_lock<std::shared_mutex> lock(boardsMutex);
    return boards.size(board);
}

BoardPage SqliteStore::boardPage(const BoardKey& board, const std::optional<BoardPosition>& after,
                                 const std::optional<BoardPosition>& before, int limit) {
    std::shared_lock<std::shared_mutex> lock(boardsMutex);
    return boards.page(board, after, before, limit);
}

std::optional<BoardPage> SqliteStore::boardAround(const BoardKey& board, const std::string& name, int limit,
                                                  BoardPosition& found) {
    std::shared_lock<std::shared_mutex> lock(boardsMutex);
    return boards.around(board, name, limit, found);
}

BoardPage SqliteStore::boardNamed(const BoardKey& board, const std::string& name, int limit) {
    std::shared_lock<std::shared_mutex> lock(boardsMutex);
    return boards.named(board, name, limit);
}

std::int64_t SqliteStore::boardEntries() {
    std::shared_lock<std::shared_mutex> lock(boardsMutex);
    return boards.entryCount();
}

std::int64_t SqliteStore::boardCount() {
    std::shared_lock<std::shared_mutex> lock(boardsMutex);
    return std::int64_t(boards.boardCount());
}

// An atomic of its own, so it needs neither a connection nor the boards' lock.
std::int64_t SqliteStore::lastUploadTime() { return lastUpload.load(std::memory_order_acquire); }

// Waits for an idle connection like other reads, so a busy pool delays the answer. A StoreError
// becomes false.
bool SqliteStore::ping() {
    try {
        Lease db(*this);
        return db->single(db->prepare("SELECT 1")) == 1;
    } catch (const StoreError&) {
        return false;
    }
}

// Set by the constructor before the threads start and not changed afterwards, so it is read
// without a lock.
std::array<std::uint8_t, 16> SqliteStore::cursorKey() { return cursorKeyBytes; }

// The count of batches passed to the boards, as text. It is kept in memory, not in the database,
// so it does not carry over a restart.
std::string SqliteStore::version() { return std::to_string(commits.load(std::memory_order_acquire)); }

// Deletes the rows of an install or of a name and records the removal, so that servers using the
// same store can bring their boards up to date. One of the two has to be set; with both, the
// install decides.
RemovalOutcome SqliteStore::removeRows(const RowRemoval& removal, std::int64_t now) {
    RemovalOutcome outcome;
    auto bindTarget = [&](Connection& db, sqlite3_stmt* statement) {
        if (removal.installId)
            db.bind(statement, 1, static_cast<std::int64_t>(*removal.installId));
        else
            db.bind(statement, 1, *removal.name);
    };
    write(
        [&](Connection& db) {
            outcome = {};
            // Counted before the delete, which could tell how many rows went but not how many were
            // official.
            sqlite3_stmt* count = db.prepare(removal.installId ? COUNT_ROWS_OF_INSTALL : COUNT_ROWS_OF_NAME);
            bindTarget(db, count);
            if (db.step(count)) {
                outcome.rows = sqlite3_column_int64(count, 0);
                outcome.officialRows = sqlite3_column_int64(count, 1);
                db.step(count);
            }
            sqlite3_stmt* rows = db.prepare(removal.installId ? DELETE_ROWS_OF_INSTALL : DELETE_ROWS_OF_NAME);
            bindTarget(db, rows);
            db.step(rows);
            // A removal by name leaves the uploads alone: they are entered by install and hold no
            // name.
            if (removal.installId) {
                sqlite3_stmt* uploads = db.prepare(DELETE_UPLOADS_OF_INSTALL);
                bindTarget(db, uploads);
                db.step(uploads);
                outcome.uploads = db.changes();
            }
            // Recorded in the transaction that deletes, so that whoever sees the removal also
            // finds the rows gone. The column left null tells applyRemovals() which kind it is.
            sqlite3_stmt* event = db.prepare(ADD_REMOVAL);
            if (removal.installId) {
                db.bind(event, 1, static_cast<std::int64_t>(*removal.installId));
                db.check(sqlite3_bind_null(event, 2));
            } else {
                db.check(sqlite3_bind_null(event, 1));
                db.bind(event, 2, *removal.name);
            }
            db.bind(event, 3, now);
            db.step(event);
        });
    // This store's own boards follow at once.
    applyRemovals();
    return outcome;
}

// Gives true if the install was not blocked before; otherwise the reason alone is replaced. Rows
// already stored stay, and storeUpload() turns away later uploads.
bool SqliteStore::blockInstall(std::uint32_t installId, const std::string& reason, std::int64_t now) {
    bool bNew = false;
    write([&](Connection& db) {
        sqlite3_stmt* known = db.prepare(IS_BLOCKED);
        db.bind(known, 1, static_cast<std::int64_t>(installId));
        // Asked inside the write, so that of two calls for the same install just one is told that
        // it is new.
        bNew = db.single(known) == 0;
        sqlite3_stmt* block = db.prepare(BLOCK_INSTALL);
        db.bind(block, 1, static_cast<std::int64_t>(installId));
        db.bind(block, 2, reason);
        db.bind(block, 3, now);
        db.step(block);
    });
    return bNew;
}

bool SqliteStore::unblockInstall(std::uint32_t installId) {
    bool bWas = false;
    write([&](Connection& db) {
        sqlite3_stmt* unblock = db.prepare(UNBLOCK_INSTALL);
        db.bind(unblock, 1, static_cast<std::int64_t>(installId));
        db.step(unblock);
        // An install has at most one entry, so this is 1 if it was blocked and 0 if not.
        bWas = db.changes() == 1;
    });
    return bWas;
}

// Deletes crash reports older than before and tells what went. A report of exactly that time
// stays: with times 100, 200 and 300 and before at 200, one goes and two are left.
PruneOutcome SqliteStore::pruneCrashReports(std::int64_t before) {
    PruneOutcome outcome;
    write([&](Connection& db) {
        outcome = {};
        // The counts and the deletes share one transaction, so the numbers are those of what is
        // deleted.
        sqlite3_stmt* reports = db.prepare(COUNT_OLD_CRASH_REPORTS);
        db.bind(reports, 1, before);
        outcome.reports = db.single(reports);
        sqlite3_stmt* files = db.prepare(COUNT_OLD_CRASH_FILES);
        db.bind(files, 1, before);
        if (db.step(files)) {
            outcome.files = sqlite3_column_int64(files, 0);
            outcome.bytes = sqlite3_column_int64(files, 1);
            db.step(files);
        }
        for (const char* sql : {DELETE_OLD_CRASH_FILES, DELETE_OLD_CRASH_REPORTS}) {
            sqlite3_stmt* gone = db.prepare(sql);
            db.bind(gone, 1, before);
            db.step(gone);
        }
        // Counted after the deletes, so it gives what remains.
        outcome.reportsLeft = db.single(db.prepare(COUNT_CRASH_REPORTS));
    });
    return outcome;
}
