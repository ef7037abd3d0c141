// Runs under ThreadSanitizer as well: the PostgreSQL store's pool shared by
// many threads, fewer connections than threads, while the database
// restarts under them: every call either succeeds or throws
// StoreUnavailable, the pool makes its connections again, and afterwards
// every upload that succeeded is kept.
#include "server/store/PostgresStore.h"
#include "support/PostgresCluster.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(PostgresStoreThreads, ThreadsShareTheConnectionsThroughARestartAndKeepEverySuccess) {
    testsupport::PostgresCluster cluster;
    if (!cluster.whyNot.empty())
        GTEST_SKIP() << cluster.whyNot;
    ASSERT_EQ(cluster.error, "");
    PostgresPool::Settings settings;
    settings.url = cluster.url();
    settings.size = 3;
    PostgresStore store(settings);
    ASSERT_EQ(store.startProblem, "");
    ASSERT_TRUE(store.waitForBoards(std::chrono::seconds(10)));

    constexpr int THREADS = 8;
    constexpr int EACH = 40;
    std::atomic<int> kept{0};
    std::atomic<int> unavailable{0};
    std::atomic<int> started{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < EACH; ++i) {
                Upload upload;
                upload.installId = std::uint32_t(1 + t * EACH + i);
                upload.country = "DE";
                upload.time = 1700000000;
                upload.clientNetwork = "127.0.0.0/24";
                StoredRow row;
                row.identity[0] = std::uint8_t(t);
                row.identity[1] = std::uint8_t(i);
                row.name = "T" + std::to_string(t);
                row.score = 100000 + t * EACH + i;
                row.wave = 5;
                row.time = 1700000000;
                row.bOfficial = true;
                upload.rows.push_back(row);
                ++started;
                try {
                    if (store.storeUpload(upload).newRows == 1)
                        ++kept;
                    store.boardSize({"all", "*", -1});
                } catch (const StoreUnavailable&) {
                    ++unavailable;
                }
            }
        });
    while (started < THREADS * EACH / 3)
        std::this_thread::yield();
    ASSERT_TRUE(cluster.restart("fast")) << cluster.readLog();
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_GT(kept.load(), 0);
    // A call cut off in its commit may have been kept all the same.
    const int stored = std::stoi(cluster.query("SELECT count(*) FROM score_rows"));
    EXPECT_GE(stored, kept.load());
    EXPECT_LE(stored, kept.load() + unavailable.load());
    EXPECT_TRUE(store.ping());
}
