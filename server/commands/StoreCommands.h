#pragma once
// The operator's commands that change what the store holds, on either
// store: remove-rows, block-install, unblock-install and
// prune-crash-reports. Each does its work in one transaction of the store,
// prints what it did with its counts on out, and returns the exit status
// (0; a fault of the store is the caller's StoreError).
#include "server/store/Store.h"

#include <cstdint>
#include <cstdio>
#include <string>

class StoreCommands {
public:
    static int removeRows(Store& store, const RowRemoval& removal, std::int64_t now, std::FILE* out);
    static int blockInstall(Store& store, std::uint32_t installId, const std::string& reason, std::int64_t now,
                            std::FILE* out);
    static int unblockInstall(Store& store, std::uint32_t installId, std::FILE* out);
    static int pruneCrashReports(Store& store, int olderThanDays, std::int64_t now, std::FILE* out);
    // What backup says on a PostgreSQL store, which pg_dump backs up: the
    // command to run and the tables it holds. Status 1: no file was made.
    static int postgresBackup(const std::string& url, std::FILE* err);
};
