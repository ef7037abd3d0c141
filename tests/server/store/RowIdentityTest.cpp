// A signed row is one row whoever sends it: its tag covers its own bytes,
// not the install id or the country of the upload that carries it, so the
// same game sent again under another install or country is known, and the
// first upload's install and country stay. Unsigned rows all carry the same
// tag and stay once per install. Both stores give the same answers, also
// for a store that holds such replays from before (its schema step keeps
// the first copy).
#include "server/store/PostgresStore.h"
#include "server/store/SqliteStore.h"
#include "support/PostgresCluster.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <sqlite3.h>

namespace {

StoredRow row(std::uint8_t id, const std::string& name, int score, bool bOfficial) {
    StoredRow stored;
    stored.identity.fill(id);
    stored.name = name;
    stored.score = score;
    stored.wave = 10;
    stored.time = 1700000000;
    stored.bOfficial = bOfficial;
    return stored;
}

Upload upload(std::uint32_t install, const std::string& country, std::vector<StoredRow> rows) {
    Upload u;
    u.installId = install;
    u.country = country;
    u.time = 1700000100;
    u.clientNetwork = "127.0.0.0/24";
    u.rows = std::move(rows);
    return u;
}

// The first upload is install 1 from DE; then the same row again.
struct ReplayCase {
    const char* what;
    bool bSigned;
    std::uint32_t install;
    const char* country;
    bool bKnown;
};
constexpr ReplayCase REPLAYS[] = {
    {"a signed row from its own install", true, 1, "DE", true},
    {"a signed row under another install", true, 2, "DE", true},
    {"a signed row under another country", true, 1, "FR", true},
    {"a signed row under another install and country", true, 3, "FR", true},
    {"a signed row under no country", true, 4, "--", true},
    {"an unsigned row from its own install", false, 1, "FR", true},
    {"an unsigned row under another install", false, 2, "DE", false},
};

// A store of each kind, made afresh for each use.
struct StoreMaker {
    virtual ~StoreMaker() = default;
    virtual std::unique_ptr<Store> make() = 0;
    // Puts a replay of identity id under install into the store as older
    // versions kept it: a second copy of a signed row, with the schema put
    // back to the step before the one that keeps signed rows once (the
    // later steps undone too).
    virtual void addOldReplay(std::uint8_t id, std::uint32_t install, const std::string& country) = 0;
};

class SqliteMaker : public StoreMaker {
public:
    std::unique_ptr<Store> make() override { return std::make_unique<SqliteStore>(folder, 2); }
    void addOldReplay(std::uint8_t id, std::uint32_t install, const std::string& country) override {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((folder / SqliteStore::FILE_NAME).c_str(), &db), SQLITE_OK);
        const std::string sql =
            "DROP INDEX IF EXISTS score_rows_signed; DROP TABLE IF EXISTS server_keys; DROP TABLE IF EXISTS removals; "
            "DROP TABLE IF EXISTS blocked_installs; PRAGMA user_version = 3; "
            "INSERT INTO score_rows (install_id, identity, name, score, wave, difficulty, row_time, official, "
            "country, upload_id) SELECT " +
            std::to_string(install) + ", identity, name, score, wave, difficulty, row_time, official, '" + country +
            "', upload_id FROM score_rows WHERE hex(identity) = '" + hexOf(id) + "' LIMIT 1";
        char* message = nullptr;
        const int result = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
        EXPECT_EQ(result, SQLITE_OK) << (message ? message : "");
        sqlite3_free(message);
        sqlite3_close(db);
    }
    static std::string hexOf(std::uint8_t id) {
        std::string out;
        for (int i = 0; i < 16; ++i) {
            out += "0123456789ABCDEF"[id >> 4];
            out += "0123456789ABCDEF"[id & 15];
        }
        return out;
    }

private:
    std::filesystem::path folder = testsupport::scratchFolder("identity");
};

class PostgresMaker : public StoreMaker {
public:
    std::unique_ptr<Store> make() override {
        PostgresPool::Settings settings;
        settings.url = cluster.url();
        settings.size = 2;
        auto store = std::make_unique<PostgresStore>(settings);
        EXPECT_EQ(store->startProblem, "");
        EXPECT_TRUE(store->waitForBoards(std::chrono::seconds(30)));
        return store;
    }
    void addOldReplay(std::uint8_t id, std::uint32_t install, const std::string& country) override {
        bool bOk = false;
        const std::string out = cluster.query(
            "DROP INDEX IF EXISTS score_rows_signed; DROP TABLE IF EXISTS server_keys; DROP TABLE IF EXISTS removals; "
            "DROP TABLE IF EXISTS blocked_installs; "
            "DELETE FROM schema_version WHERE version >= 5; "
            "INSERT INTO score_rows (install_id, identity, name, score, wave, difficulty, row_time, official, "
            "country, upload_id) SELECT " +
                std::to_string(install) + ", identity, name, score, wave, difficulty, row_time, official, '" +
                country + "', upload_id FROM score_rows WHERE encode(identity, 'hex') = lower('" +
                SqliteMaker::hexOf(id) + "') LIMIT 1;",
            &bOk);
        EXPECT_TRUE(bOk) << out;
    }
    testsupport::PostgresCluster cluster;
};

struct StoreKind {
    const char* name;
    std::function<std::unique_ptr<StoreMaker>(std::string& whyNot)> maker;
};

std::unique_ptr<StoreMaker> sqliteMaker(std::string&) { return std::make_unique<SqliteMaker>(); }
std::unique_ptr<StoreMaker> postgresMaker(std::string& whyNot) {
    auto maker = std::make_unique<PostgresMaker>();
    whyNot = maker->cluster.whyNot;
    EXPECT_EQ(maker->cluster.error, "");
    return maker;
}

class RowIdentity : public testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override {
        std::string whyNot;
        maker = GetParam().maker(whyNot);
        if (!whyNot.empty())
            GTEST_SKIP() << whyNot;
        ASSERT_FALSE(HasFailure());
    }
    std::unique_ptr<StoreMaker> maker;
};

const BoardKey WORLD{"all", "*", -1};

TEST_P(RowIdentity, AReplayedRowIsKnownByItsTagAloneAndKeepsItsFirstUpload) {
    // One store for all cases, each with a row and a name of its own.
    std::unique_ptr<Store> store = maker->make();
    std::uint8_t id = 0;
    for (const ReplayCase& replay : REPLAYS) {
        SCOPED_TRACE(replay.what);
        ++id;
        const std::string name = "Player" + std::to_string(id);
        const StoredRow sent = row(id, name, 5000, replay.bSigned);
        const UploadOutcome first = store->storeUpload(upload(1, "DE", {sent}));
        ASSERT_EQ(first.newRows, 1);
        const std::int64_t before = store->boardSize(WORLD);
        const UploadOutcome again = store->storeUpload(upload(replay.install, replay.country, {sent}));
        EXPECT_EQ(again.knownRows, replay.bKnown ? 1 : 0);
        EXPECT_EQ(again.newRows, replay.bKnown ? 0 : 1);
        if (!replay.bSigned)
            continue;
        EXPECT_EQ(again.newOfficialRows, 0);
        // The reply ranks the entry that holds the row: its first upload's.
        ASSERT_TRUE(again.best);
        EXPECT_EQ(again.bestInstall, 1u);
        EXPECT_EQ(again.bestCountry, "DE");
        EXPECT_EQ(again.bestRanks.world, first.bestRanks.world);
        EXPECT_EQ(again.bestRanks.worldCount, before);
        EXPECT_EQ(again.bestRanks.country, first.bestRanks.country);
        EXPECT_GE(again.bestRanks.country, 1);
        EXPECT_EQ(store->boardSize(WORLD), before) << "the replay takes no place on the board";
        std::vector<std::pair<std::uint32_t, std::string>> holders;
        for (const BoardEntry& entry : store->boardNamed(WORLD, name, 10).entries)
            holders.emplace_back(entry.position.installId, entry.country);
        EXPECT_EQ(holders, (std::vector<std::pair<std::uint32_t, std::string>>{{1, "DE"}}));
    }
}

TEST_P(RowIdentity, ReplaysKeptBeforeLeaveAllButTheirFirstCopy) {
    {
        std::unique_ptr<Store> store = maker->make();
        store->storeUpload(upload(1, "DE", {row(7, "Ann", 900, true), row(8, "Ann", 800, false)}));
        store->storeUpload(upload(2, "IT", {row(9, "Bob", 700, true)}));
    }
    maker->addOldReplay(7, 5, "FR");
    maker->addOldReplay(7, 6, "FR");
    maker->addOldReplay(9, 5, "FR");
    maker->addOldReplay(8, 5, "FR"); // unsigned: another install's own row, which stays
    ASSERT_FALSE(HasFailure());
    std::unique_ptr<Store> store = maker->make();
    const std::vector<TableRow> rows = store->tableRows({});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].score, 900);
    EXPECT_EQ(rows[0].country, "DE");
    EXPECT_EQ(rows[1].country, "IT");
    const BoardPage page = store->boardPage(WORLD, std::nullopt, std::nullopt, 10);
    ASSERT_EQ(page.entries.size(), 2u);
    EXPECT_EQ(page.entries[0].position.installId, 1u);
    EXPECT_EQ(page.entries[1].position.installId, 2u);
    EXPECT_EQ(store->boardSize({"all", "FR", -1}), 0);
    EXPECT_EQ(store->storeUpload(upload(6, "FR", {row(7, "Ann", 900, true)})).knownRows, 1);
    EXPECT_EQ(store->storeUpload(upload(5, "FR", {row(8, "Ann", 800, false)})).knownRows, 1)
        << "the unsigned copy of another install stayed";
}

INSTANTIATE_TEST_SUITE_P(Stores, RowIdentity,
                         testing::Values(StoreKind{"SQLite", sqliteMaker}, StoreKind{"PostgreSQL", postgresMaker}),
                         [](const testing::TestParamInfo<StoreKind>& info) { return std::string(info.param.name); });

} // namespace
