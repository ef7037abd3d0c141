/*
 * Each command makes one call on the store and words its answer from the counts or the flag that
 * comes back. The call comes before the printing, and nothing here catches exceptions, so a store
 * fault leaves out without a line claiming success. The current time is an argument wherever it is
 * needed; no clock is read. postgresBackup stands apart: it uses no store and prints advice on
 * err.
 */
#include "server/commands/StoreCommands.h"

#include "server/store/PostgresPool.h"

namespace {

// The store's tables, as pg_dump is told of them.
constexpr const char* TABLES[] = {"uploads",     "score_rows", "refusals",         "crash_reports", "crash_files",
                                  "removals",    "blocked_installs", "server_keys", "schema_version"};

// One of the two must be set: without an install id the name is dereferenced unchecked. With both
// set, the install id is the one printed.
std::string whose(const RowRemoval& removal) {
    return removal.installId ? "install id " + std::to_string(*removal.installId) : "the name '" + *removal.name + "'";
}

} // namespace

int StoreCommands::removeRows(Store& store, const RowRemoval& removal, std::int64_t now, std::FILE* out) {
    const RemovalOutcome outcome = store.removeRows(removal, now);
    std::string line = "removed " + std::to_string(outcome.rows) + " rows (" + std::to_string(outcome.officialRows) +
                       " official)";
    // Uploads are mentioned just for a removal by install id; for one by name the line leaves that
    // count out.
    if (removal.installId)
        line += " and " + std::to_string(outcome.uploads) + " uploads";
    line += " of " + whose(removal) + "; running servers stop showing them within a second";
    std::fprintf(out, "%s\n", line.c_str());
    // The status is 0 whatever the counts, so a script has to read the printed line to learn that
    // nothing was removed.
    return 0;
}

int StoreCommands::blockInstall(Store& store, std::uint32_t installId, const std::string& reason, std::int64_t now,
                                std::FILE* out) {
    const bool bNew = store.blockInstall(installId, reason, now);
    const std::string id = std::to_string(installId);
    // The text is a temporary string that lives until the end of this statement, so the pointer
    // from c_str() is good for the call and must not be stored for later use.
    std::fprintf(out, "%s\n",
                 (bNew ? "blocked install " + id : "install " + id + " was blocked already; its reason is replaced")
                     .c_str());
    std::fprintf(out, "its uploads are refused from now on; its rows already kept stay (remove-rows --install-id %s)\n",
                 id.c_str());
    return 0;
}

int StoreCommands::unblockInstall(Store& store, std::uint32_t installId, std::FILE* out) {
    const std::string id = std::to_string(installId);
    // The store is changed while this argument is worked out; the conditional both does the
    // unblocking and picks the wording. An install that was not blocked is reported, but the
    // status is still 0.
    std::fprintf(out, "%s\n",
                 (store.unblockInstall(installId) ? "unblocked install " + id : "install " + id + " was not blocked")
                     .c_str());
    return 0;
}

int StoreCommands::pruneCrashReports(Store& store, int olderThanDays, std::int64_t now, std::FILE* out) {
    // The age in days becomes a moment in seconds: 30 days is 2592000 seconds before now. The days
    // are widened to 64 bits first, because the product would overflow a 32-bit int from 24856
    // days on.
    const PruneOutcome outcome = store.pruneCrashReports(now - std::int64_t(olderThanDays) * 86400);
    std::fprintf(out, "removed %lld crash reports older than %d days (%lld files, %lld bytes); %lld left\n",
                 static_cast<long long>(outcome.reports), olderThanDays, static_cast<long long>(outcome.files),
                 static_cast<long long>(outcome.bytes), static_cast<long long>(outcome.reportsLeft));
    return 0;
}

int StoreCommands::postgresBackup(const std::string& url, std::FILE* err) {
    // The address as pg_dump takes it, the password left to PGPASSFILE.
    std::string address = PostgresPool::withoutPassword(url);
    // Cuts the four characters ":***" and leaves the "@", so "user:***@host" becomes "user@host"
    // and the printed command carries no false password. An address without that mark stays as it
    // is.
    if (const std::size_t hidden = address.find(":***@"); hidden != std::string::npos)
        address.erase(hidden, 4);
    std::string tables;
    // The names serve the message alone. The printed pg_dump command selects no tables, so a
    // change to TABLES alters what the operator reads and not what is dumped.
    for (const char* table : TABLES)
        tables += std::string(tables.empty() ? "" : ", ") + table;
    std::fprintf(err,
                 "tovmira-server: backup copies an SQLite store; a PostgreSQL store is backed up with pg_dump,\n"
                 "which takes a consistent copy while the servers run:\n"
                 "    pg_dump --format=custom --file=tovmira.dump '%s'\n"
                 "(its password from PGPASSFILE; pg_restore --dbname=URL tovmira.dump puts it back into an\n"
                 "empty database). Its tables: %s.\n",
                 address.c_str(), tables.c_str());
    return 1;
}
