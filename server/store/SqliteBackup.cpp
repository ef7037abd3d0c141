/*
 * Copies a store that may be in use into a single new file. open() connects to the store and
 * proves it readable; copyTo() then pulls the database through SQLite's backup API into a
 * temporary file, checks and counts that copy, syncs it and renames it over the target. copyTo()
 * needs an open() that succeeded, as both work on the one source connection, which close() or the
 * destructor gives up. On failure the reason comes back as text and the temporary file is removed.
 */
#include "server/store/SqliteBackup.h"

#include "server/store/SqliteStore.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// Closes the copy on each way out of its block, the early returns through fail() included. Closing
// null does nothing.
struct Closed {
    sqlite3* db = nullptr;
    ~Closed() { sqlite3_close(db); }
};

// Gives -1 when the statement cannot be prepared or stepped, which open() takes as an unreadable
// store. A table's name cannot be bound as a value, so it is pasted into the SQL: pass fixed
// names.
std::int64_t countOf(sqlite3* db, const char* table) {
    sqlite3_stmt* count = nullptr;
    std::int64_t value = -1;
    if (sqlite3_prepare_v2(db, (std::string("SELECT count(*) FROM ") + table).c_str(), -1, &count, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(count) == SQLITE_ROW)
        value = sqlite3_column_int64(count, 0);
    sqlite3_finalize(count);
    return value;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // "/data/a.sqlite" gives "/data", "a.sqlite" gives ".", and "/a.sqlite" gives "/" rather than
    // an empty path.
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool syncPath(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool bSynced = fsync(fd) == 0;
    ::close(fd);
    return bSynced;
}

} // namespace

SqliteBackup::~SqliteBackup() { close(); }

void SqliteBackup::close() {
    sqlite3_close(source);
    source = nullptr;
}

bool SqliteBackup::open(const std::string& folder, std::string& error) {
    sourcePath = folder + "/" + SqliteStore::FILE_NAME;
    // Without SQLITE_OPEN_CREATE a missing store is an error, not a new empty database.
    if (sqlite3_open_v2(sourcePath.c_str(), &source, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr) !=
        SQLITE_OK) {
        // SQLite hands back a handle even when opening fails, and it holds the message: read it
        // before close().
        error = "cannot open " + sourcePath + ": " + (source ? sqlite3_errmsg(source) : "out of memory");
        close();
        return false;
    }
    sqlite3_busy_timeout(source, 5000);
    // Reads the schema now, so that the store's log and its index are open
    // before the caller gives the owner's ids back.
    if (countOf(source, "sqlite_schema") < 0) {
        error = "cannot read " + sourcePath + ": " + sqlite3_errmsg(source);
        close();
        return false;
    }
    return true;
}

bool SqliteBackup::copyTo(const std::string& target, std::FILE* out, std::string& error) {
    // mkstemp fills in the X's. The file lies in target's own folder so that the rename stays
    // within one file system.
    std::string temporary = target + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        error = "cannot make a file beside " + target + ": " + std::strerror(errno);
        return false;
    }
    ::close(fd);
    auto fail = [&](const std::string& why) {
        error = why;
        unlink(temporary.c_str());
        unlink((temporary + "-journal").c_str());
        return false;
    };
    std::int64_t rows = 0, uploads = 0, reports = 0;
    {
        // The block closes the copy before the file is synced and renamed.
        Closed copy;
        if (sqlite3_open_v2(temporary.c_str(), &copy.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr) !=
            SQLITE_OK)
            return fail("cannot open " + temporary);
        // One step: the whole database from one read snapshot, which the
        // server's writes (in its log) do not disturb.
        sqlite3_backup* backup = sqlite3_backup_init(copy.db, "main", source, "main");
        if (backup == nullptr)
            return fail(std::string("the backup cannot start: ") + sqlite3_errmsg(copy.db));
        const int stepped = sqlite3_backup_step(backup, -1);
        // Called after a failed step too, since it is what frees the backup.
        const int finished = sqlite3_backup_finish(backup);
        if (stepped != SQLITE_DONE || finished != SQLITE_OK)
            return fail(std::string("the backup failed: ") + sqlite3_errstr(stepped != SQLITE_DONE ? stepped : finished));
        sqlite3_stmt* check = nullptr;
        std::string verdict;
        // A sound database answers with the one row "ok". If the check cannot run, verdict stays
        // empty and the copy is refused as well.
        if (sqlite3_prepare_v2(copy.db, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK &&
            sqlite3_step(check) == SQLITE_ROW)
            verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        sqlite3_finalize(check);
        if (verdict != "ok")
            return fail("the copy does not read back whole: " + verdict);
        // Counted in the copy, as the source may have taken more rows since.
        rows = countOf(copy.db, "score_rows");
        uploads = countOf(copy.db, "uploads");
        reports = countOf(copy.db, "crash_reports");
    }
    // Synced before the rename, so that after a loss of power target does not name a file whose
    // contents were never written.
    if (!syncPath(temporary, O_RDONLY | O_NOFOLLOW))
        return fail("cannot sync " + temporary + ": " + std::strerror(errno));
    if (rename(temporary.c_str(), target.c_str()) != 0)
        return fail("cannot rename " + temporary + " to " + target + ": " + std::strerror(errno));
    syncPath(folderOf(target), O_RDONLY | O_DIRECTORY);
    std::fprintf(out, "copied %s to %s: %lld rows, %lld uploads, %lld crash reports\n", sourcePath.c_str(),
                 target.c_str(), static_cast<long long>(rows), static_cast<long long>(uploads),
                 static_cast<long long>(reports));
    return true;
}
