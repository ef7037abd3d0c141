// A rank on the PostgreSQL store costs the same however many entries its
// board holds, also on a young store whose tables the planner has no
// statistics for yet: it reads the Fenwick tree's nodes below the score,
// each in its shards, never the whole board's counts.
#include "server/store/PostgresBoards.h"
#include "server/store/PostgresStore.h"
#include "support/PostgresCluster.h"

#include <gtest/gtest.h>

namespace {

using Param = PostgresPool::Param;

TEST(PostgresBoards, ARankReadsTheNodesBelowItsScoreNotTheWholeBoard) {
    testsupport::PostgresCluster cluster;
    if (!cluster.whyNot.empty())
        GTEST_SKIP() << cluster.whyNot;
    ASSERT_EQ(cluster.error, "");
    PostgresPool::Settings settings;
    settings.url = cluster.url();
    settings.size = 1;
    {
        // Made and migrated as a server makes it.
        PostgresStore store(settings);
        ASSERT_EQ(store.startProblem, "");
    }
    // Making the boards at once may take longer than a request may.
    settings.statementTimeout = std::chrono::milliseconds(0);
    PostgresPool pool(settings);
    PostgresPool::Lease lease = pool.lease();
    // 3,000 players, 500 scores among them, their boards made at once as
    // migrate-to makes them.
    constexpr int PLAYERS = 3000;
    lease.exec("ALTER TABLE score_rows DISABLE TRIGGER score_row_ranked");
    lease.exec("INSERT INTO uploads (install_id, country, upload_time, client_network, new_rows, known_rows) "
               "VALUES (1, 'DE', 1700000000, '127.0.0.0/24', 0, 0)");
    lease.exec("INSERT INTO score_rows (install_id, identity, name, score, wave, difficulty, row_time, official, "
               "country, upload_id) SELECT i, decode(lpad(to_hex(i), 32, '0'), 'hex'), 'P' || i, "
               "100000 + i * 7919 % 500 * 100, 10, 0, 1700000000, 1, 'DE', 1 FROM generate_series(1, $1) i",
               {Param::of(PLAYERS)});
    lease.exec("SELECT boards_build()");
    lease.exec("ALTER TABLE score_rows ENABLE TRIGGER score_row_ranked");

    const BoardKey world{"all", "*", -1};
    const BoardPosition middle{100000 + 1500 * 7919 % 500 * 100, 10, 1700000000, 1500, "P1500"};
    const std::int64_t before =
        lease
            .exec("SELECT count(*) FROM board_entries WHERE period = 'all' AND country = '*' AND difficulty = -1 "
                  "AND (sort_score, sort_wave, row_time, install_id, name) < ($1, -10, 1700000000, 1500, 'P1500')",
                  {Param::of(-std::int64_t(middle.score))})
            .integer(0, 0);
    ASSERT_GT(before, PLAYERS / 10);

    lease.exec("BEGIN");
    PostgresBoards boards(lease);
    EXPECT_EQ(boards.rankOf(world, middle), before + 1);
    const std::int64_t read =
        lease.exec("SELECT idx_tup_fetch + coalesce(seq_tup_read, 0) FROM pg_stat_xact_user_tables "
                   "WHERE relname = 'board_counts'")
            .integer(0, 0);
    lease.exec("COMMIT");
    // 31 nodes at most, each in at most 16 shards.
    EXPECT_LE(read, 31 * 16) << "the rank read " << read << " of the board's counts";
}

} // namespace
