#pragma once
// The schema of the store as numbered steps: server/store/migrations/<database>/
// NNN_name.sql, embedded into the program at build time (in file order) so
// that the program and its schema cannot part. A store applies, in one
// transaction, every step above the version its database records, and
// refuses a database whose version is newer than its last step.
#include <span>

struct Migration {
    int version; // NNN of the file name
    const char* name;
    const char* sql;
};

std::span<const Migration> sqliteMigrations();
std::span<const Migration> postgresqlMigrations();
