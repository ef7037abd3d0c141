#pragma once
// backup: a consistent copy of an SQLite store, taken with SQLite's online
// backup API while a server may be writing to it. The copy is one snapshot
// of the database with its log (every commit before the copy began, none
// half), in one file a server opens as its store as it is (put it in a data
// folder as scores.sqlite). It is written the way every file is here: a
// fresh temporary file beside target (exclusive create, no link followed),
// synced, renamed over target, the folder synced.
//
// The source is opened with open() (main calls it as the data folder's
// owner, so that no file of the store becomes root's) and copied with
// copyTo() (as the operator, who owns the copy). Main thread.
#include <cstdint>
#include <cstdio>
#include <string>

struct sqlite3;

class SqliteBackup {
public:
    SqliteBackup() = default;
    ~SqliteBackup();
    SqliteBackup(const SqliteBackup&) = delete;
    SqliteBackup& operator=(const SqliteBackup&) = delete;

    // Opens folder's store for reading; false with the reason in error.
    bool open(const std::string& folder, std::string& error);
    // Copies it to target and says so on out, with the copy's counts;
    // false with the reason in error, target then as it was.
    bool copyTo(const std::string& target, std::FILE* out, std::string& error);
    // Lets the store go (as its owner, like open).
    void close();

private:
    sqlite3* source = nullptr;
    std::string sourcePath;
};
