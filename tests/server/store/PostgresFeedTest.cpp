// The PostgreSQL store keeps its boards in memory: its own uploads enter
// them at once, other writers' rows arrive through the change feed, and
// uploads that arrive together are kept in one commit.
#include "server/store/PostgresStore.h"
#include "support/PostgresCluster.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using Param = PostgresPool::Param;
using namespace std::chrono_literals;

const BoardKey WORLD{"all", "*", -1};

Upload uploadOf(std::uint32_t installId, const std::string& name, int score, int wave = 10) {
    Upload upload;
    upload.installId = installId;
    upload.country = "DE";
    upload.time = 1700000000;
    upload.clientNetwork = "127.0.0.0/24";
    StoredRow row;
    row.identity[0] = static_cast<std::uint8_t>(installId);
    row.identity[1] = static_cast<std::uint8_t>(installId >> 8);
    row.identity[2] = static_cast<std::uint8_t>(score);
    row.name = name;
    row.score = score;
    row.wave = wave;
    row.time = 1700000000;
    row.bOfficial = true;
    upload.rows.push_back(row);
    return upload;
}

// A board's first entries as rank, name and score.
std::vector<std::string> listed(PostgresStore& store) {
    std::vector<std::string> lines;
    for (const BoardEntry& e : store.boardPage(WORLD, std::nullopt, std::nullopt, 200).entries)
        lines.push_back(std::to_string(e.rank) + " " + e.position.name + " " + std::to_string(e.position.score));
    return lines;
}

// Waits until the board holds entries entries.
bool sizeWithin(PostgresStore& store, std::int64_t entries, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (store.boardSize(WORLD) == entries)
            return true;
        std::this_thread::sleep_for(5ms);
    }
    return store.boardSize(WORLD) == entries;
}

class PostgresFeed : public testing::Test {
protected:
    void SetUp() override {
        if (!cluster.whyNot.empty())
            GTEST_SKIP() << cluster.whyNot;
        ASSERT_EQ(cluster.error, "");
        settings.url = cluster.url();
        settings.size = 8;
    }
    // A row written by hand in the caller's transaction, as another
    // server's upload writes it.
    static void insertRow(PostgresPool::Lease& lease, int installId, const std::string& name, int score) {
        const std::int64_t upload =
            lease.exec("INSERT INTO uploads (install_id, country, upload_time, client_network, new_rows, known_rows) "
                       "VALUES ($1, 'FR', 1700000000, '127.0.0.0/24', 1, 0) RETURNING id",
                       {Param::of(installId)})
                .integer(0, 0);
        lease.exec("INSERT INTO score_rows (install_id, identity, name, score, wave, difficulty, row_time, official, "
                   "country, upload_id) VALUES ($1::bigint, decode(lpad(to_hex($1::bigint), 32, '0'), 'hex'), $2, $3, 10, 0, "
                   "1700000000, 1, 'FR', $4)",
                   {Param::of(installId), Param::of(name), Param::of(score), Param::of(upload)});
        lease.exec("NOTIFY score_rows");
    }

    testsupport::PostgresCluster cluster;
    PostgresPool::Settings settings;
};

TEST_F(PostgresFeed, RowsCommittedOutOfIdOrderEnterOnceAndOwnRowsEnterAtOnce) {
    PostgresStore first(settings);
    PostgresStore second(settings);
    ASSERT_TRUE(first.waitForBoards(5s));
    ASSERT_TRUE(second.waitForBoards(5s));

    // A transaction takes the lower id and commits after one that took a
    // higher id: a look that went only by the highest id seen would lose it.
    PostgresPool pool(settings);
    PostgresPool::Lease slow = pool.lease();
    PostgresPool::Lease quick = pool.lease();
    slow.exec("BEGIN");
    insertRow(slow, 1, "Slow", 100000);
    insertRow(quick, 2, "Quick", 90000);
    EXPECT_TRUE(sizeWithin(first, 1, 3s));
    slow.exec("COMMIT");
    EXPECT_TRUE(sizeWithin(first, 2, std::chrono::milliseconds(PostgresStore::FEED_POLL_MILLISECONDS + 2000)));
    const BoardPage page = first.boardPage(WORLD, std::nullopt, std::nullopt, 10);
    ASSERT_EQ(page.entries.size(), 2u);
    EXPECT_EQ(page.entries[0].position.name, "Slow");
    EXPECT_EQ(page.entries[0].rank, 1);

    // Uploads to both stores at once, each store's own rows on its boards
    // as soon as the upload returns, the other's within the feed's delay.
    constexpr int EACH = 60;
    std::vector<std::thread> senders;
    std::atomic<int> missingOwn{0};
    for (int s = 0; s < 2; ++s)
        for (int t = 0; t < 4; ++t)
            senders.emplace_back([&, s, t] {
                PostgresStore& store = s == 0 ? first : second;
                for (int i = t; i < EACH; i += 4) {
                    const std::uint32_t install = 1000 + static_cast<std::uint32_t>(s * EACH + i);
                    const std::string name = "P" + std::to_string(install);
                    const UploadOutcome outcome = store.storeUpload(uploadOf(install, name, 50000 + i));
                    BoardPosition found;
                    if (outcome.newRows != 1 || outcome.bestRanks.world == 0 ||
                        !store.boardAround(WORLD, name, 1, found))
                        ++missingOwn;
                }
            });
    for (std::thread& t : senders)
        t.join();
    EXPECT_EQ(missingOwn.load(), 0);
    const std::int64_t total = 2 + 2 * EACH;
    const auto limit = std::chrono::milliseconds(PostgresStore::FEED_POLL_MILLISECONDS + 2000);
    EXPECT_TRUE(sizeWithin(first, total, limit));
    EXPECT_TRUE(sizeWithin(second, total, limit));
    // Every row entered each store's boards once: none twice, though a
    // store's own rows come back to it through the feed.
    std::this_thread::sleep_for(std::chrono::milliseconds(PostgresStore::FEED_POLL_MILLISECONDS + 200));
    EXPECT_EQ(first.rowsEntered(), total);
    EXPECT_EQ(second.rowsEntered(), total);
    EXPECT_EQ(listed(first), listed(second));
    // A store opened now makes the same boards from the rows.
    PostgresStore third(settings);
    ASSERT_TRUE(third.waitForBoards(5s));
    EXPECT_EQ(third.rowsEntered(), total);
    EXPECT_EQ(listed(third), listed(first));
}

// The notification after a store's commits wakes the other stores' feeds:
// each of several rows reaches the other store long before a look on the
// poll alone would find them all (a look's phase is chance: a few rows in
// a row each within a third of the interval would be rare without it).
TEST_F(PostgresFeed, AnotherStoresRowsArriveOnItsNotificationBeforeThePoll) {
    PostgresStore first(settings);
    PostgresStore second(settings);
    ASSERT_TRUE(first.waitForBoards(5s));
    ASSERT_TRUE(second.waitForBoards(5s));
    const auto soon = std::chrono::milliseconds(PostgresStore::FEED_POLL_MILLISECONDS / 3);
    for (int i = 0; i < 5; ++i) {
        const std::string name = "Woken" + std::to_string(i);
        ASSERT_EQ(first.storeUpload(uploadOf(static_cast<std::uint32_t>(2000 + i), name, 70000 + i)).newRows, 1);
        const auto sent = std::chrono::steady_clock::now();
        BoardPosition found;
        while (!second.boardAround(WORLD, name, 1, found) && std::chrono::steady_clock::now() - sent < 5s)
            std::this_thread::sleep_for(2ms);
        const auto took = std::chrono::steady_clock::now() - sent;
        EXPECT_LT(took, soon) << name << " took "
                              << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
        std::this_thread::sleep_for(std::chrono::milliseconds(PostgresStore::NOTIFY_GAP_MILLISECONDS + 20));
    }
    EXPECT_EQ(first.rowsEntered(), 5);
    EXPECT_EQ(second.rowsEntered(), 5);
}

// Uploads sent together share commits; each gets its own outcome, a row
// sent twice is known the second time, and an upload the database refuses
// fails alone.
TEST_F(PostgresFeed, UploadsKeptTogetherEachGetTheirOwnOutcome) {
    PostgresStore store(settings);
    ASSERT_TRUE(store.waitForBoards(5s));
    constexpr int SENDERS = 32;
    std::vector<std::thread> senders;
    std::vector<UploadOutcome> outcomes(SENDERS);
    std::vector<int> failures(SENDERS, 0);
    for (int i = 0; i < SENDERS; ++i)
        senders.emplace_back([&, i] {
            // Every eighth upload sends a wave the schema refuses.
            const int wave = i % 8 == 7 ? 0 : 10;
            Upload upload = uploadOf(static_cast<std::uint32_t>(1 + i % 16), "N" + std::to_string(i % 16), 1000, wave);
            upload.rows.push_back(upload.rows[0]); // the same row twice in one upload
            try {
                outcomes[i] = store.storeUpload(upload);
            } catch (const StoreError&) {
                failures[i] = 1;
            }
        });
    for (std::thread& t : senders)
        t.join();
    int newRows = 0;
    for (int i = 0; i < SENDERS; ++i) {
        if (i % 8 == 7) {
            EXPECT_EQ(failures[i], 1) << i;
            continue;
        }
        EXPECT_EQ(failures[i], 0) << i;
        EXPECT_EQ(outcomes[i].newRows + outcomes[i].knownRows, 2) << i;
        EXPECT_GE(outcomes[i].knownRows, 1) << i;
        newRows += outcomes[i].newRows;
    }
    // Installs 1 to 16, each sent twice: one new row each, except those
    // whose every upload was refused.
    EXPECT_EQ(newRows, 14);
    PostgresPool pool(settings);
    PostgresPool::Lease lease = pool.lease();
    EXPECT_EQ(lease.exec("SELECT count(*) FROM uploads").integer(0, 0), 28);
    EXPECT_EQ(lease.exec("SELECT count(*) FROM score_rows").integer(0, 0), 14);
    EXPECT_EQ(lease.exec("SELECT sum(new_rows)::text || '/' || sum(known_rows)::text FROM uploads").text(0, 0),
              "14/42");
    EXPECT_EQ(store.boardSize(WORLD), 14);
}

} // namespace
