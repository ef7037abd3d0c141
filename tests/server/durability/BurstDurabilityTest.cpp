// Nothing the server answered 200 is ever lost: bursts of 1,000 uploads of
// distinct rows while the real tovmira-server is killed with SIGKILL (on
// SQLite and on PostgreSQL), and while its PostgreSQL database restarts.
// Afterwards the store is read from outside (sqlite3 on the file, psql on
// the cluster): every row answered 200 is there, none twice, none partial.
// First: the game's record brings the socket layer's own names, which the
// system's socket headers would otherwise have defined as macros.
#include "support/UploadBurst.h"

#include "support/PostgresCluster.h"
#include "support/ServerProcess.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace {

using namespace testsupport;

constexpr int BURST = 1000;
constexpr int CLIENTS = 16;

enum class Backend { Sqlite, Postgresql };

// The store a server of the test runs on, and a way to read it back.
class StoreUnderTest {
public:
    explicit StoreUnderTest(Backend backend) : backend(backend) {
        if (backend == Backend::Postgresql)
            cluster.emplace();
    }

    // Why the test cannot run here (only: PostgreSQL is not installed).
    std::string whyNot() const {
        if (!data.whyNot.empty())
            return data.whyNot;
        return cluster ? cluster->whyNot : "";
    }
    std::string fault() const { return cluster ? cluster->error : ""; }

    std::vector<std::string> serverArgs() const {
        std::vector<std::string> args{"--rate-limit", "0"};
        if (cluster) {
            args.push_back("--database");
            args.push_back(cluster->url());
        }
        return args;
    }

    std::vector<StoredScore> stored() {
        if (cluster) {
            bool bOk = false;
            const std::string text = cluster->query(STORED_SCORES_SQL, &bOk);
            EXPECT_TRUE(bOk) << text;
            return parseStoredScores(text);
        }
        sqlite3* db = nullptr;
        std::string text;
        const std::string path = (data.folder / "scores.sqlite").string();
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(db, STORED_SCORES_SQL, -1, &statement, nullptr) == SQLITE_OK) {
                while (sqlite3_step(statement) == SQLITE_ROW) {
                    for (int column = 0; column < 10; ++column) {
                        const unsigned char* value = sqlite3_column_text(statement, column);
                        text += (column ? "|" : "") + std::string(value ? reinterpret_cast<const char*>(value) : "");
                    }
                    text += "\n";
                }
            }
            EXPECT_EQ(sqlite3_errcode(db), SQLITE_DONE) << sqlite3_errmsg(db);
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
        return parseStoredScores(text);
    }

    Backend backend;
    ServerData data;
    std::optional<PostgresCluster> cluster;
};

std::string backendName(const testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::Sqlite ? "Sqlite" : "Postgresql";
}

class BurstDurability : public testing::TestWithParam<Backend> {};

TEST_P(BurstDurability, EveryUploadAnsweredTwoHundredSurvivesAKillNineInTheMiddleOfABurst) {
    StoreUnderTest store(GetParam());
    if (!store.whyNot().empty())
        GTEST_SKIP() << store.whyNot();
    ASSERT_EQ(store.fault(), "");
    UploadBurst burst(BURST, 10000000);

    auto server = std::make_unique<ServerProcess>(store.data, store.serverArgs());
    ASSERT_TRUE(server->ready()) << server->output();
    std::atomic<bool> bKilled{false};
    burst.send(server->port, CLIENTS, 1, std::chrono::milliseconds(0), [&](int answered) {
        if (answered == BURST * 3 / 10 && !bKilled.exchange(true))
            server->kill9();
    });
    ASSERT_TRUE(bKilled.load());
    const int answered200 = burst.count(200);
    EXPECT_GE(answered200, BURST * 3 / 10);
    EXPECT_LT(answered200, BURST) << "the kill came after the burst";

    server = std::make_unique<ServerProcess>(store.data, store.serverArgs());
    ASSERT_TRUE(server->ready()) << server->output();
    std::vector<std::string> faults = checkBurstStored(burst, store.stored());
    EXPECT_TRUE(faults.empty()) << testing::PrintToString(faults);

    // Sent again, the uploads whose answers were lost (some kept, some not)
    // are each stored once.
    UploadBurst again = burst;
    again.answers.assign(again.rows.size(), BurstAnswer{});
    again.send(server->port, CLIENTS);
    EXPECT_EQ(again.count(200), BURST);
    const std::vector<StoredScore> all = store.stored();
    EXPECT_EQ(all.size(), static_cast<std::size_t>(BURST));
    faults = checkBurstStored(again, all);
    EXPECT_TRUE(faults.empty()) << testing::PrintToString(faults);
    EXPECT_EQ(server->terminate(), 0);
}

INSTANTIATE_TEST_SUITE_P(Stores, BurstDurability, testing::Values(Backend::Sqlite, Backend::Postgresql), backendName);

// pg_ctl restart -m fast ends every connection in the middle of the burst.
// The server stays up, answers 503 with Retry-After while the database is
// away, never hangs past its time limits, and reconnects by itself: the
// clients' second tries get their 200s without the server being touched.
TEST(DatabaseRestart, ABurstThroughARestartOfPostgresqlLosesNothingAndTheServerReconnects) {
    StoreUnderTest store(Backend::Postgresql);
    if (!store.whyNot().empty())
        GTEST_SKIP() << store.whyNot();
    ASSERT_EQ(store.fault(), "");
    ServerProcess server(store.data, store.serverArgs());
    ASSERT_TRUE(server.ready()) << server.output();

    UploadBurst burst(BURST, 20000000);
    std::thread restarter;
    std::atomic<bool> bRestarted{false};
    std::atomic<int> answeredAtRestartEnd{0};
    std::atomic<int> answeredSoFar{0};
    burst.send(server.port, CLIENTS, 100, std::chrono::milliseconds(100), [&](int answered) {
        answeredSoFar = answered;
        if (answered == BURST * 3 / 10)
            restarter = std::thread([&] {
                bRestarted = store.cluster->restart("fast");
                answeredAtRestartEnd = answeredSoFar.load();
            });
    });
    if (restarter.joinable())
        restarter.join();
    ASSERT_TRUE(bRestarted.load()) << store.cluster->readLog();
    EXPECT_LT(answeredAtRestartEnd.load(), BURST) << "the restart ended after the burst";

    EXPECT_EQ(burst.count(200), BURST);
    int retried = 0;
    for (const BurstAnswer& answer : burst.answers) {
        retried += answer.tries > 1 ? 1 : 0;
        if (answer.tries > 1) {
            EXPECT_TRUE(answer.bRetryAfter) << "a 503 without Retry-After";
        }
        // The pool's wait, a connection's and a statement's time-outs.
        EXPECT_LT(answer.seconds, 10.0);
    }
    EXPECT_GT(retried, 0) << "no upload met the restart";
    EXPECT_FALSE(kill(server.pid(), 0) != 0) << "the server ended";
    const std::vector<std::string> faults = checkBurstStored(burst, store.stored());
    EXPECT_TRUE(faults.empty()) << testing::PrintToString(faults);
    EXPECT_EQ(server.terminate(), 0);
}

} // namespace
