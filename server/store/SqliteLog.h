#pragma once
// The store's write-ahead log as a file the server syncs itself: the
// writer commits without syncing, and one sync of the log then makes every
// batch committed before it durable. SQLite reads the log back up to the
// last commit whose frames are whole, so a batch whose sync returned
// survives a loss of power. The log is the same file for as long as the
// store is open; should it ever be made anew under the same name, the sync
// follows the new file. One thread at a time.
#include <string>

class SqliteLog {
public:
    SqliteLog() = default;
    ~SqliteLog();
    SqliteLog(const SqliteLog&) = delete;
    SqliteLog& operator=(const SqliteLog&) = delete;

    // The log at path (the database's path with "-wal"), which SQLite has made.
    void open(const std::string& path);
    // Syncs what was written to the log so far: "" once it is on the disk,
    // or why not.
    std::string sync();

private:
    std::string path;
    int fd = -1;
};
