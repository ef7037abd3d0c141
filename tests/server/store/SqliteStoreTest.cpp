/*
 * Exercises the SQLite store through its public calls on real files in scratch folders, and where
 * the outcome must be seen from outside, through a second raw SQLite connection or a second store
 * on the same file. Two small builders make rows and uploads with fixed defaults, so a test spells
 * out just the values it is about. The tests cover the schema version, what counts as a known row,
 * ranks and filters, crash reports and refusals, concurrent writers, the size of the write-ahead
 * log, fresh reads, removals and blocked installs. Stores that must be closed before the next step
 * sit in their own scope or behind a pointer.
 */
#include "server/store/SqliteStore.h"

#include "server/store/Migrations.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

namespace {

// The id fills all the identity's bytes, so two rows made with the same id carry the same tag
// whatever their other fields say. Ids must therefore differ within a test unless a repeat is
// meant.
StoredRow row(std::uint8_t id, const std::string& name, int score, bool bOfficial = true, int difficulty = 0,
              std::int64_t time = 1000) {
    StoredRow stored;
    stored.identity.fill(id);
    stored.name = name;
    stored.score = score;
    stored.wave = 10;
    stored.difficulty = difficulty;
    stored.time = time;
    stored.bOfficial = bOfficial;
    return stored;
}

// The upload time is fixed at 2000, apart from the rows' own times; a test that checks the last
// upload's time sets its own afterwards.
Upload upload(std::uint32_t install, const std::string& country, std::vector<StoredRow> rows) {
    Upload u;
    u.installId = install;
    u.country = country;
    u.time = 2000;
    u.clientNetwork = "127.0.0.0/24";
    u.rows = std::move(rows);
    return u;
}

// Takes the last migration as the newest, which holds as long as the list stays in ascending order
// of version.
int latestVersion() { return sqliteMigrations().back().version; }

void setUserVersion(const std::string& file, int version) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, ("PRAGMA user_version = " + std::to_string(version)).c_str(), nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
}

} // namespace

TEST(SqliteStore, MakesItsSchemaOnceAndRefusesANewerOne) {
    const std::filesystem::path folder = testsupport::scratchFolder("store");
    {
        SqliteStore store(folder, 2);
        EXPECT_EQ(store.schemaVersion(), latestVersion());
        store.storeUpload(upload(1, "DE", {row(1, "Ann", 500)}));
    }
    {
        SqliteStore again(folder, 1);
        EXPECT_EQ(again.schemaVersion(), latestVersion());
        EXPECT_EQ(again.tableRows({}).size(), 1u) << "opening again keeps what was stored";
    }
    // One above the newest migration stands for a file written by a newer server. The constructor
    // itself must throw, before a caller can use the store.
    setUserVersion((folder / SqliteStore::FILE_NAME).string(), latestVersion() + 1);
    EXPECT_THROW(SqliteStore(folder, 1), StoreError);
}

TEST(SqliteStore, ARowIsKeptOncePerIdentity) {
    const std::string folder = testsupport::scratchFolder("store");
    SqliteStore store(folder, 2);
    UploadOutcome first = store.storeUpload(upload(1, "DE", {row(1, "Ann", 500), row(2, "Ann", 400, false)}));
    EXPECT_EQ(first.newRows, 2);
    EXPECT_EQ(first.newOfficialRows, 1);
    EXPECT_EQ(first.knownRows, 0);
    UploadOutcome again = store.storeUpload(upload(1, "DE", {row(1, "Ann", 500), row(2, "Ann", 400, false)}));
    EXPECT_EQ(again.newRows, 0);
    EXPECT_EQ(again.knownRows, 2);
    // Row 1 is signed and was first sent by install 1, so it is known here even with another name
    // on it. Row 2 is unsigned and counts as new under install 2. That gives one known and one
    // new.
    UploadOutcome other = store.storeUpload(upload(2, "DE", {row(1, "Bob", 500), row(2, "Ann", 400, false)}));
    EXPECT_EQ(other.knownRows, 1) << "a signed row is known by its tag, whatever install sends it";
    EXPECT_EQ(other.newRows, 1) << "an unsigned row is its install's own";
    EXPECT_EQ(store.tableRows({}).size(), 1u) << "the unofficial rows are in no table";
    // Each upload keeps its own counts: all new, all known, and one of each.
    sqlite3* db = nullptr;
    // Opened read-only beside the live store, so the check can't change what it looks at.
    ASSERT_EQ(sqlite3_open_v2((folder + "/" + SqliteStore::FILE_NAME).c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt* counts = nullptr;
    // Ordering by id gives the uploads in the order they were stored, which the expected pairs
    // below rely on.
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT new_rows, known_rows FROM uploads ORDER BY id", -1, &counts, nullptr),
              SQLITE_OK);
    std::vector<std::pair<int, int>> seen;
    while (sqlite3_step(counts) == SQLITE_ROW)
        seen.emplace_back(sqlite3_column_int(counts, 0), sqlite3_column_int(counts, 1));
    sqlite3_finalize(counts);
    sqlite3_close(db);
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{2, 0}, {0, 2}, {1, 1}}));
}

// The best official rows in order are A 900, B 800, D 750 and C 700, so D is 3rd of 4 in the
// world. Without B from FR, D is 2nd of 3 in DE. A's 100 and D's 50 add no places, as each player
// counts once.
TEST(SqliteStore, TheBestOfficialRowIsRankedWorldWideAndInItsCountry) {
    SqliteStore store(testsupport::scratchFolder("store"), 2);
    store.storeUpload(upload(1, "DE", {row(1, "A", 900), row(2, "A", 100)}));
    store.storeUpload(upload(2, "FR", {row(3, "B", 800)}));
    store.storeUpload(upload(3, "DE", {row(4, "C", 700)}));
    const UploadOutcome outcome =
        store.storeUpload(upload(4, "DE", {row(5, "D", 750), row(6, "D", 9999, false), row(7, "D", 50)}));
    ASSERT_TRUE(outcome.best);
    EXPECT_EQ(outcome.best->score, 750) << "the unofficial row is not the best";
    // Places among the players of the tables (one entry per install and
    // name, its best row), as the table pages show them.
    EXPECT_EQ(outcome.bestRanks.world, 3);
    EXPECT_EQ(outcome.bestRanks.worldCount, 4);
    EXPECT_EQ(outcome.bestRanks.country, 2);
    EXPECT_EQ(outcome.bestRanks.countryCount, 3);

    // With no official row in the upload there is nothing to rank, so best stays empty.
    const UploadOutcome none = store.storeUpload(upload(5, "--", {row(8, "E", 10, false)}));
    EXPECT_FALSE(none.best);
}

TEST(SqliteStore, TheTableIsBestFirstWithItsFilters) {
    SqliteStore store(testsupport::scratchFolder("store"), 2);
    store.storeUpload(upload(1, "DE", {row(1, "A", 500, true, 0, 30), row(2, "B", 900, true, 1)}));
    store.storeUpload(upload(2, "FR", {row(3, "C", 500, true, 1, 20), row(4, "D", 100, true, 0)}));
    // Joins the names in the order the table returns them, so one short string checks both the
    // filter and the order. The query's fields are country, difficulty and row limit; an empty
    // optional means no filter.
    auto names = [&](TableQuery query) {
        std::string out;
        for (const TableRow& r : store.tableRows(query))
            out += r.name;
        return out;
    };
    // A and C both have 500, but C's row time is 20 and A's is 30, so C comes first.
    EXPECT_EQ(names({}), "BCAD") << "a tie goes to the older row";
    EXPECT_EQ(names({std::string("DE"), std::nullopt, 100}), "BA");
    EXPECT_EQ(names({std::nullopt, 1, 100}), "BC");
    EXPECT_EQ(names({std::string("FR"), 0, 100}), "D");
    EXPECT_EQ(names({std::nullopt, std::nullopt, 2}), "BC");
    EXPECT_EQ(names({std::string("IT"), std::nullopt, 100}), "");
    const std::vector<TableRow> rows = store.tableRows({std::string("DE"), 1, 100});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].country, "DE");
    EXPECT_EQ(rows[0].score, 900);
    EXPECT_EQ(rows[0].difficulty, 1);
}

TEST(SqliteStore, CrashReportsAndRefusalsAreKept) {
    SqliteStore store(testsupport::scratchFolder("store"), 1);
    // The length is given because the text holds a NUL: built from the literal alone, the string
    // would end after "log" with 3 bytes instead of 12.
    const std::string bytes("log\0with nul", 12);
    store.storeCrashReport({"20240101-000000-0000000a", 5, "2.90", {{"crash.log", bytes}, {"crash.jpg", "jpg"}}});
    store.storeCrashReport({"20240101-000000-0000000b", 9, "2.90", {{"crash.net", ""}}});
    const std::vector<CrashReportSummary> list = store.crashReports();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].id, "20240101-000000-0000000a");
    ASSERT_EQ(list[0].files.size(), 2u);
    // The files do not come back in the order they were sent: crash.log was first in the report
    // but is second here, after crash.jpg.
    EXPECT_EQ(list[0].files[1], (std::pair<std::string, std::int64_t>{"crash.log", 12}));
    const std::optional<CrashReport> report = store.crashReport("20240101-000000-0000000a");
    ASSERT_TRUE(report);
    EXPECT_EQ(report->files[1].data, bytes);
    EXPECT_FALSE(store.crashReport("nope"));

    // Each call adds its rows to the reason's total and counts as one upload, so forged-tag ends
    // at 3 + 1 = 4 rows from 2 uploads.
    store.countRefusal("forged-tag", 3);
    store.countRefusal("forged-tag", 1);
    store.countRefusal("bad-wave", 2);
    const auto counts = store.refusalCounts();
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[1].reason, "forged-tag");
    EXPECT_EQ(counts[1].rows, 4);
    EXPECT_EQ(counts[1].uploads, 2);
}

// Eight threads send 25 uploads each. The identities t * 25 + i run from 0 to 199, so they fit in
// a byte without repeating; a repeat would be taken as a known row and lower the count.
TEST(SqliteStore, ManyWritersAtOnceLoseNothing) {
    SqliteStore store(testsupport::scratchFolder("store"), 4);
    std::vector<std::thread> writers;
    for (int t = 0; t < 8; ++t)
        writers.emplace_back([&store, t] {
            for (int i = 0; i < 25; ++i)
                store.storeUpload(upload(std::uint32_t(t * 100 + i), "DE",
                                         {row(std::uint8_t(t * 25 + i), "W", t * 1000 + i)}));
        });
    for (std::thread& writer : writers)
        writer.join();
    // The limit of 1000 lies well above the 200 rows expected, so it can't hide a wrong count.
    EXPECT_EQ(store.tableRows({std::nullopt, std::nullopt, 1000}).size(), 200u);
}

// A log that is never started again from its beginning grows as long as
// uploads keep coming, every commit writing new pages of the file and every
// sync its size: under a steady stream it must stay within a few thousand
// pages (64 MB of them, with room for the batches around a rest).
TEST(SqliteStore, TheLogStaysBoundedUnderASteadyStreamOfUploads) {
    const std::string folder = testsupport::scratchFolder("store");
    SqliteStore store(folder, 4);
    // SQLite keeps the write-ahead log beside the database, under the same name with -wal added.
    const std::string log = folder + "/" + SqliteStore::FILE_NAME + "-wal";
    constexpr int WRITERS = 32;
    constexpr int UPLOADS = 30000;
    std::atomic<bool> bDone{false};
    // A plain integer is enough: the watching thread alone touches it while running, and the test
    // reads it after joining that thread.
    std::uintmax_t largest = 0;
    std::thread watch([&] {
        while (!bDone) {
            // The overload with an error code doesn't throw when the log can't be read, for
            // instance before it exists. An exception leaving the thread would end the whole test
            // program.
            std::error_code error;
            const std::uintmax_t size = std::filesystem::file_size(log, error);
            if (!error)
                largest = std::max(largest, size);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    std::vector<std::thread> writers;
    for (int t = 0; t < WRITERS; ++t)
        writers.emplace_back([&store, t] {
            // Each writer starts at its own number and steps by the count of writers, so the
            // threads share out 0 to 29999 with no number sent twice.
            for (int i = t; i < UPLOADS; i += WRITERS) {
                // Identities spread over the index, as tags are.
                StoredRow one = row(0, "W" + std::to_string(i % 97), i);
                for (std::size_t b = 0; b < one.identity.size(); ++b)
                    one.identity[b] = std::uint8_t((i * 2654435761u) >> (b % 4 * 8)) ^ std::uint8_t(b * 31);
                // The last two bytes hold the low 16 bits of i. As i stays below 65536, this alone
                // makes each identity unique, however the spread bytes above turn out.
                one.identity[15] = std::uint8_t(i);
                one.identity[14] = std::uint8_t(i >> 8);
                store.storeUpload(upload(std::uint32_t(i + 1), "DE", {one}));
            }
        });
    for (std::thread& writer : writers)
        writer.join();
    // Set after the writers are joined, so the log is watched for the whole stream.
    bDone = true;
    watch.join();
    // Names repeat every 97 uploads, but each upload has its own install, so each makes a board
    // entry of its own.
    EXPECT_EQ(store.boardSize({"all", "*", -1}), UPLOADS);
    EXPECT_LT(largest, std::uintmax_t(96) << 20);
}

// What another process commits (an operator's command, a tool) is seen by
// the next read of every kind: no read leaves its connection's snapshot
// open behind it.
TEST(SqliteStore, EveryReadSeesWhatAnotherProcessCommittedBeforeIt) {
    const std::filesystem::path folder = testsupport::scratchFolder("store");
    SqliteStore store(folder, 1); // one reader: every read on the same connection
    store.storeUpload(upload(1, "DE", {row(1, "Ann", 500)}));
    // The reads to be tried, each with a name for the failure message. A new kind of read in the
    // store belongs in this list too.
    const struct {
        const char* what;
        std::function<void()> read;
    } reads[] = {
        {"lastUploadTime", [&] { store.lastUploadTime(); }},
        {"tableRows", [&] { store.tableRows({}); }},
        {"refusalCounts", [&] { store.refusalCounts(); }},
        {"crashReports", [&] { store.crashReports(); }},
        {"crashReport", [&] { store.crashReport("none"); }},
        {"schemaVersion", [&] { store.schemaVersion(); }},
    };
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((folder / SqliteStore::FILE_NAME).c_str(), &other), SQLITE_OK);
    // Lets this connection wait up to five seconds for a lock the store holds, instead of failing
    // at once as busy.
    sqlite3_busy_timeout(other, 5000);
    std::int64_t refused = 0;
    // After each read the other connection commits one more refused row, and the store must then
    // report the new total. If the read had left its statement open, the single reader would still
    // see the older snapshot and return the total from before.
    for (const auto& r : reads) {
        r.read();
        ASSERT_EQ(sqlite3_exec(other,
                               "INSERT INTO refusals VALUES ('elsewhere', 1, 1) ON CONFLICT (reason) DO UPDATE "
                               "SET refused_rows = refused_rows + 1",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        // Mirrors the row in the file: the first pass inserts it with 1 and later passes add 1.
        ++refused;
        const std::vector<RefusalCount> counts = store.refusalCounts();
        ASSERT_EQ(counts.size(), 1u) << r.what;
        EXPECT_EQ(counts[0].rows, refused) << "a stale read after " << r.what;
    }
    sqlite3_close(other);
}

// Removals made through another store on the same file (as the operator's
// command makes them) reach this store's boards when it takes them in; the
// rows this store took after the removal stay on them.
TEST(SqliteStore, RemovalsFromAnotherStoreReachTheBoardsAndSpareLaterRows) {
    const std::filesystem::path folder = testsupport::scratchFolder("store");
    SqliteStore serving(folder, 2);
    serving.storeUpload(upload(1, "DE", {row(1, "Ann", 900), row(2, "Ann", 800), row(3, "Bob", 700)}));
    serving.storeUpload(upload(2, "FR", {row(4, "Ann", 600), row(5, "Cy", 500)}));
    serving.storeUpload(upload(3, "DE", {row(6, "Dee", 400)}));
    const BoardKey world;
    // Entries are per install and name: Ann, Bob, install 2's Ann, Cy and Dee. Install 1's Ann 800
    // is hidden behind her 900.
    ASSERT_EQ(serving.boardSize(world), 5);
    {
        // A second store on the same file plays the operator's command. It is closed at the end of
        // the scope, while the serving store still shows its old boards.
        SqliteStore command(folder, 1);
        const RemovalOutcome byInstall = command.removeRows({1u, std::nullopt}, 5000);
        EXPECT_EQ(byInstall.rows, 3);
        EXPECT_EQ(byInstall.uploads, 1);
        EXPECT_EQ(command.removeRows({std::nullopt, std::string("Dee")}, 5000).rows, 1);
        EXPECT_EQ(command.boardSize(world), 2) << "the command's own store follows at once";
    }
    // Install 3 uploads again before the server takes the removals in.
    serving.storeUpload(upload(3, "DE", {row(7, "Dee", 300)}));
    // Must drop Dee's 400 and keep the 300 sent after the removal, so a removal can't simply clear
    // whatever matches its name or install at the time it is taken in.
    serving.applyRemovals();
    const BoardPage page = serving.boardPage(world, std::nullopt, std::nullopt, 10);
    std::vector<std::string> shown;
    for (const BoardEntry& e : page.entries)
        shown.push_back(e.position.name + " " + std::to_string(e.position.score) + " #" + std::to_string(e.rank));
    EXPECT_EQ(shown, (std::vector<std::string>{"Ann 600 #1", "Cy 500 #2", "Dee 300 #3"}))
        << "install 1's next-best Ann row does not come back; Dee's later row stays";
    EXPECT_EQ(serving.boardSize(BoardKey{"all", "DE", -1}), 1);
    // Names are matched without regard to case, and the one Ann left is install 2's.
    EXPECT_EQ(serving.boardNamed(world, "ann", 10).entries.size(), 1u);
    const std::string before = serving.version();
    serving.applyRemovals();
    EXPECT_EQ(serving.version(), before) << "nothing new: no write, the pages stay cached";
}

TEST(SqliteStore, ABlockedInstallsUploadKeepsNothing) {
    const std::filesystem::path folder = testsupport::scratchFolder("store");
    // Held by pointer so the store can be closed before the end of the test and its file opened
    // again. The reference must not be used after that.
    auto opened = std::make_unique<SqliteStore>(folder, 1);
    SqliteStore& store = *opened;
    EXPECT_TRUE(store.blockInstall(9, "edited scores", 1000));
    EXPECT_FALSE(store.blockInstall(9, "edited scores again", 1000));
    const UploadOutcome blocked = store.storeUpload(upload(9, "DE", {row(1, "Eve", 900)}));
    EXPECT_TRUE(blocked.bBlocked);
    EXPECT_EQ(blocked.newRows, 0);
    EXPECT_FALSE(blocked.best);
    EXPECT_EQ(store.lastUploadTime(), 0) << "no upload kept";
    EXPECT_TRUE(store.unblockInstall(9));
    EXPECT_FALSE(store.unblockInstall(9));
    Upload later = upload(9, "DE", {row(1, "Eve", 900)});
    later.time = 2500;
    // The same identity counts as new, which also shows that the blocked attempt left no row
    // behind; otherwise it would be known.
    EXPECT_EQ(store.storeUpload(later).newRows, 1);
    EXPECT_EQ(store.lastUploadTime(), 2500);
    // The page's Last-Modified is the last upload's time, also after a restart.
    opened.reset();
    EXPECT_EQ(SqliteStore(folder, 1).lastUploadTime(), 2500);
}
