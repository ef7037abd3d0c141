/*
 * Fills an empty PostgreSQL store from a SQLite one, with every write on a single lease and inside
 * one transaction. The entry point first opens the SQLite store through its own class to take the
 * board figures and the cursor key, then reopens the file through the plain SQLite interface to
 * read the rows. Each listed table is streamed row by row into parameterised inserts and then
 * counted on both sides. The helpers report failure by throwing, and one handler at the end turns
 * any standard exception into a message and status 1, so COMMIT is reached only when nothing threw
 * and the counts agree.
 */
#include "server/store/StoreCopy.h"

#include "server/store/SqliteStore.h"
#include "server/store/PostgresPool.h"
#include "server/store/PostgresStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace {

// The store's tables in an order that copies every row after the rows it
// refers to, and whether each has an id the database counts up.
struct CopiedTable {
    // Pasted unquoted into the PostgreSQL statements and compared exactly with the SQLite table
    // name, so it must be a plain lower-case identifier that both stores use.
    const char* name;
    // True requires a column called id with a sequence behind it, because copyTable looks that
    // sequence up by this name.
    bool bCountedId;
};
// A table added to the SQLite schema needs an entry here, placed after the tables it refers to;
// until then checkTables refuses the copy.
constexpr CopiedTable TABLES[] = {
    {"uploads", true},        {"score_rows", true},   {"refusals", false},
    {"crash_reports", false}, {"crash_files", false},  {"removals", true},
    {"blocked_installs", false},
};

using Param = PostgresPool::Param;

// Must be declared before the statements that use it, so that they are finalised first:
// sqlite3_close refuses a connection with live statements. A failed open can still leave a handle,
// which is closed here too; null is ignored.
struct SqliteHandle {
    sqlite3* db = nullptr;
    ~SqliteHandle() { sqlite3_close(db); }
};

// Owns one prepared statement. Copying it would finalise the same statement twice, so it is handed
// on by reference.
struct Statement {
    sqlite3_stmt* statement = nullptr;
    ~Statement() { sqlite3_finalize(statement); }
};

class CopyFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Expects an empty Statement, since one already held would be overwritten without being finalised.
// When the SQL is rejected SQLite leaves the pointer null, which the destructor accepts.
void prepare(sqlite3* db, const std::string& sql, Statement& statement) {
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement.statement, nullptr) != SQLITE_OK)
        throw CopyFailed(std::string("the SQLite store: ") + sqlite3_errmsg(db));
}

std::int64_t sqliteCount(sqlite3* db, const std::string& table) {
    Statement count;
    prepare(db, "SELECT count(*) FROM \"" + table + "\"", count);
    // An aggregate without GROUP BY yields one row even for an empty table, so any other result is
    // an error and not a count of zero.
    if (sqlite3_step(count.statement) != SQLITE_ROW)
        throw CopyFailed(std::string("the SQLite store: ") + sqlite3_errmsg(db));
    return sqlite3_column_int64(count.statement, 0);
}

// The column names of a table of the SQLite store, in their order.
std::vector<std::string> columnsOf(sqlite3* db, const std::string& table) {
    Statement info;
    prepare(db, "SELECT name FROM pragma_table_info(?) ORDER BY cid", info);
    sqlite3_bind_text(info.statement, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    std::vector<std::string> columns;
    while (sqlite3_step(info.statement) == SQLITE_ROW)
        columns.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(info.statement, 0)));
    return columns;
}

// Every table of the SQLite store must be one the copy knows.
void checkTables(sqlite3* db) {
    Statement list;
    prepare(db, "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name", list);
    while (sqlite3_step(list.statement) == SQLITE_ROW) {
        const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(list.statement, 0));
        // The keys are not rows: the cursor key is copied over the one the
        // PostgreSQL store drew, so that the pages' links stay good.
        if (name != "server_keys" &&
            std::none_of(std::begin(TABLES), std::end(TABLES), [&](const CopiedTable& t) { return name == t.name; }))
            throw CopyFailed("the SQLite store has a table this copy does not know: " + name);
    }
}

// Column names come from the SQLite table and are written out in the INSERT, so the PostgreSQL
// columns may stand in another order but must have the same names. Runs inside the transaction the
// caller has begun.
std::int64_t copyTable(sqlite3* db, PostgresPool::Lease& lease, const CopiedTable& table) {
    const std::vector<std::string> columns = columnsOf(db, table.name);
    std::string names, placeholders;
    // Columns id and name give "id, name" and "$1, $2"; PostgreSQL numbers its parameters from 1.
    for (std::size_t i = 0; i < columns.size(); ++i) {
        names += (i ? ", " : "") + columns[i];
        placeholders += (i ? ", $" : "$") + std::to_string(i + 1);
    }
    Statement select;
    // The prepare fails for a WITHOUT ROWID table, which has no such column to sort by.
    prepare(db, "SELECT " + names + " FROM \"" + std::string(table.name) + "\" ORDER BY rowid", select);
    const std::string insert =
        "INSERT INTO " + std::string(table.name) + " (" + names + ") VALUES (" + placeholders + ")";
    std::int64_t copied = 0;
    std::vector<Param> params(columns.size());
    // Only SQLITE_DONE ends the loop normally. Any other result but a row throws, so a read error
    // part-way cannot pass for the end of the table.
    for (int result; (result = sqlite3_step(select.statement)) != SQLITE_DONE;) {
        if (result != SQLITE_ROW)
            throw CopyFailed(std::string("the SQLite store: ") + sqlite3_errmsg(db));
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const int column = static_cast<int>(i);
            // SQLite types each value and not the column, so the kind is asked again for every
            // row.
            switch (sqlite3_column_type(select.statement, column)) {
            case SQLITE_NULL: params[i] = Param::null(); break;
            case SQLITE_INTEGER: params[i] = Param::of(static_cast<std::int64_t>(sqlite3_column_int64(select.statement, column))); break;
            case SQLITE_BLOB: {
                // SQLite returns a null pointer for a zero-length blob; it is sent as an empty
                // binary value, distinct from NULL.
                const auto* bytes = static_cast<const char*>(sqlite3_column_blob(select.statement, column));
                params[i] = Param::binary(
                    std::string(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(select.statement, column))));
                break;
            }
            // Text and floating-point values both come here. The text is fetched before its length
            // because the conversion settles the byte count: 0.5 becomes "0.5", 3 bytes.
            default: {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select.statement, column));
                params[i] = Param::of(
                    std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(select.statement, column))));
            }
            }
        }
        lease.exec(insert, params);
        ++copied;
    }
    // Inserting explicit ids does not advance the sequence, so the next new row would reuse a
    // copied id. With a highest id of 41 the next one drawn is 42. An empty table has no max(id)
    // and keeps its sequence as it is.
    if (table.bCountedId && copied > 0)
        lease.exec("SELECT setval(pg_get_serial_sequence('" + std::string(table.name) + "', 'id'), (SELECT max(id) FROM " +
                   table.name + "))");
    return copied;
}

} // namespace

int StoreCopy::sqliteToPostgres(const std::string& sqliteFolder, const std::string& url, std::FILE* out,
                                std::FILE* err) {
    const std::string path = sqliteFolder + "/" + SqliteStore::FILE_NAME;
    try {
        // Brings the SQLite schema up to date, so both sides have the same
        // tables, and makes its boards, which the copy's must match.
        std::int64_t boardEntries = 0;
        std::int64_t boardCount = 0;
        std::array<std::uint8_t, 16> cursorKey{};
        {
            SqliteStore upToDate(sqliteFolder, 1);
            boardEntries = upToDate.boardEntries();
            boardCount = upToDate.boardCount();
            cursorKey = upToDate.cursorKey();
        }
        SqliteHandle sqlite;
        // Without the create flag a missing file is an error, and NOFOLLOW refuses a path
        // containing a symbolic link.
        if (sqlite3_open_v2(path.c_str(), &sqlite.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW, nullptr) !=
            SQLITE_OK)
            throw CopyFailed("cannot read " + path);
        // Done before PostgreSQL is contacted, so an unknown table ends the run with nothing made
        // there.
        checkTables(sqlite.db);

        PostgresPool::Settings settings;
        settings.url = url;
        settings.size = 1;
        // A large store takes longer than a request may.
        settings.statementTimeout = std::chrono::milliseconds(0);
        {
            PostgresStore target(settings, false);
            if (!target.startProblem.empty())
                throw CopyFailed(target.startProblem);
        }
        PostgresPool pool(settings);
        PostgresPool::Lease lease = pool.lease();
        lease.exec("BEGIN");
        for (const CopiedTable& table : TABLES) {
            // All tables are checked before the first insert, in the same transaction as the copy.
            const std::int64_t already =
                lease.exec("SELECT count(*) FROM " + std::string(table.name)).integer(0, 0);
            if (already != 0)
                throw CopyFailed("the PostgreSQL store is not empty: " + std::string(table.name) + " holds " +
                                 std::to_string(already) + " rows");
        }
        std::vector<std::string> lines;
        bool bSame = true;
        // A difference does not stop the run: 12 against 11 adds "uploads 12 11" and leaves bSame
        // false for good, so the remaining figures are still gathered.
        auto compare = [&](const std::string& what, std::int64_t from, std::int64_t to) {
            bSame = bSame && from == to;
            lines.push_back(what + " " + std::to_string(from) + " " + std::to_string(to));
        };
        for (const CopiedTable& table : TABLES) {
            copyTable(sqlite.db, lease, table);
            compare(table.name, sqliteCount(sqlite.db, table.name),
                    lease.exec("SELECT count(*) FROM " + std::string(table.name)).integer(0, 0));
        }
        // server_keys is not in TABLES, so this is the only thing carried over from it, as 16 raw
        // bytes and without a line of counts.
        lease.exec("UPDATE server_keys SET key = $1 WHERE name = 'cursor'",
                   {Param::binary(std::string(cursorKey.begin(), cursorKey.end()))});
        // The boards a server makes from the rows copied hold as many
        // entries on as many boards as the SQLite store's.
        BoardIndex copied;
        // Read through the same lease, because no other connection can see the rows before COMMIT.
        PostgresStore::readBoards(lease, copied);
        compare("board_entries", boardEntries, copied.entryCount());
        compare("board_sizes", boardCount, static_cast<std::int64_t>(copied.boardCount()));
        // Printed before the verdict, so a failed comparison still shows which figures differ.
        for (const std::string& line : lines)
            std::fprintf(out, "%s\n", line.c_str());
        if (!bSame)
            throw CopyFailed("the counts differ; nothing was copied");
        lease.exec("COMMIT");
        std::fprintf(out, "copied %s into %s\n", path.c_str(), PostgresPool::withoutPassword(url).c_str());
        return 0;
    } catch (const std::exception& failure) {
        std::fprintf(err, "tovmira-server: migrate-to: %s\n", failure.what());
        return 1;
    }
}
