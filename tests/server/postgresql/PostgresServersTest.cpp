// Several real tovmira-server processes on one PostgreSQL cluster of the
// test's own: they migrate once when started together, show each other's
// rows, answer 503 while the database is away and come back by themselves;
// the same uploads get the same answers and pages as on SQLite; migrate-to
// copies an SQLite store over with its counts.
// First: the game's record brings the socket layer's own names, which the
// system's socket headers would otherwise have defined as macros.
#include "support/UploadBurst.h"

#include "server/store/Migrations.h"
#include "server/store/PostgresStore.h"
#include "support/PostgresCluster.h"
#include "support/ServerProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <optional>
#include <regex>
#include <thread>

namespace {

using namespace testsupport;

constexpr char TABLE_PATH[] = "/qzr/highscoretable.php";

struct Reply {
    int status = 0;
    std::string body;
    bool bRetryAfter = false;
};

Reply post(int port, const std::string& form) {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(std::chrono::seconds(20));
    httplib::Result reply = client.Post("/qzr/highscoreupload.php", form, uploadContentType(form).c_str());
    return reply ? Reply{reply->status, reply->body, reply->has_header("Retry-After")} : Reply{};
}

Reply get(int port, const std::string& path) {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(std::chrono::seconds(20));
    httplib::Result reply = client.Get(path.c_str());
    return reply ? Reply{reply->status, reply->body, reply->has_header("Retry-After")} : Reply{};
}

// A page or an answer with its cursors left out: each store enciphers its
// cursors with a key of its own, so two stores' pages differ only there.
std::string withoutCursors(const std::string& body) {
    static const std::regex link("(after|before)=[A-Za-z0-9_-]+");
    static const std::regex field("\"(next|prev)\":\"[A-Za-z0-9_-]+\"");
    return std::regex_replace(std::regex_replace(body, link, "$1=*"), field, "\"$1\":\"*\"");
}

// The cursor the answer gives for its next page.
std::string nextCursor(const std::string& body) {
    static const std::regex next("\"next\":\"([A-Za-z0-9_-]+)\"");
    std::smatch found;
    return std::regex_search(body, found, next) ? found[1].str() : std::string();
}

std::string formOf(std::uint32_t installId, const std::string& name, int score, const char* country = "DE") {
    GameRecord record(installId, country);
    record.enter(name, score, 12, 1);
    return uploadForm(record.bytes());
}

// Waits until an upload is answered 200, trying every 100 ms.
bool uploadsAgainWithin(int port, const std::string& form, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (post(port, form).status == 200)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// New, known, forged and unofficial rows, players who come back better
// and worse, and equal scores, in several countries.
std::vector<std::string> mixedUploads() {
    std::vector<std::string> forms;
    const char* countries[] = {"DE", "FR", "--", "IT", "ES", "DE"};
    for (int i = 0; i < 12; ++i)
        forms.push_back(formOf(100 + i % 8, "Pilot" + std::to_string(i), 120000 + (i * 37) % 9 * 1000, countries[i % 6]));
    forms.push_back(forms[3]);                              // known
    forms.push_back(formOf(100, "Pilot0", 999000, "DE"));   // the same player better: the entry moves
    forms.push_back(formOf(101, "Pilot1", 15000, "FR"));    // and worse: it stays
    GameRecord forged(300, "FR");
    forged.writeRow(0, "Forger", 990000, 9, 0, 1700000000, true, 12345);
    forms.push_back(uploadForm(forged.bytes()));
    GameRecord unsigned_(301, "IT");
    unsigned_.enter("Cheater", 880000, 30, 0, false);
    forms.push_back(uploadForm(unsigned_.bytes()));
    return forms;
}

// The real migrate-to command, its output and errors in the file out; its
// exit status.
int migrateTo(const std::string& url, const ServerData& from, const std::string& out) {
    ProgramProcess run({"migrate-to", url, "--data", from.folder.string()}, {}, "tovmira-server", [out] {
        const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        dup2(fd, 1);
        dup2(fd, 2);
    });
    EXPECT_TRUE(run.waitExit(std::chrono::seconds(60)));
    return run.status;
}

// The table pages with their filters and the API, as both stores must serve them.
constexpr const char* COMPARED_PATHS[] = {
    "/qzr/highscoretable.php", "/qzr/highscoretable.php?country=DE", "/qzr/highscoretable.php?difficulty=1",
    "/qzr/highscoretable.php?country=FR&difficulty=0", "/qzr/highscoretable.php?country=XX",
    "/qzr/highscoretable.php?period=week", "/qzr/highscoretable.php?period=month&lang=de",
    "/qzr/highscoretable.php?around=pilot3", "/qzr/highscoretable.php?name=Pilot1",
    "/api/v1/scores", "/api/v1/scores?country=DE&period=all", "/api/v1/scores?around=Pilot7"};

class PostgresServers : public testing::Test {
protected:
    void SetUp() override {
        if (!cluster.whyNot.empty())
            GTEST_SKIP() << cluster.whyNot;
        if (!data.whyNot.empty())
            GTEST_SKIP() << data.whyNot;
        ASSERT_EQ(cluster.error, "");
    }
    std::vector<std::string> args(const std::string& database = "") const {
        return {"--rate-limit", "0", "--database", database.empty() ? cluster.url() : cluster.url(database)};
    }

    PostgresCluster cluster;
    ServerData data;
};

TEST_F(PostgresServers, ServersStartedTogetherMigrateOnceAndShowEachOthersRows) {
    constexpr int SERVERS = 3;
    std::optional<ServerProcess> servers[SERVERS];
    std::vector<std::thread> starting;
    for (auto& server : servers)
        starting.emplace_back([&] { server.emplace(data, args()); });
    for (std::thread& t : starting)
        t.join();
    for (auto& server : servers)
        ASSERT_TRUE(server->ready()) << server->output();

    bool bOk = false;
    const std::string steps = cluster.query("SELECT count(*), count(DISTINCT version) FROM schema_version", &bOk);
    ASSERT_TRUE(bOk) << steps;
    const std::string expected = std::to_string(postgresqlMigrations().size());
    EXPECT_EQ(steps, expected + "|" + expected + "\n");

    // A row sent to one server is on its own next page, and on every
    // other's within the change feed's poll interval.
    std::vector<std::string> forms;
    for (int from = 0; from < SERVERS; ++from) {
        const std::string name = "Pilot" + std::to_string(from);
        forms.push_back(formOf(500 + from, name, 200000 + from));
        ASSERT_EQ(post(servers[from]->port, forms.back()).status, 200);
        EXPECT_NE(get(servers[from]->port, TABLE_PATH).body.find(name), std::string::npos) << "own row missing";
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(PostgresStore::FEED_POLL_MILLISECONDS);
        for (auto& other : servers) {
            Reply page = get(other->port, TABLE_PATH);
            while (page.body.find(name) == std::string::npos && std::chrono::steady_clock::now() < end) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                page = get(other->port, TABLE_PATH);
            }
            EXPECT_EQ(page.status, 200);
            EXPECT_NE(page.body.find(name), std::string::npos) << "server " << from << "'s row missing";
        }
    }
    // And the same row sent to another server is known there.
    const Reply again = post(servers[1]->port, forms[0]);
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.body, post(servers[0]->port, forms[0]).body);
    EXPECT_EQ(cluster.query("SELECT count(*) FROM score_rows"), std::to_string(SERVERS) + "\n");
}

TEST_F(PostgresServers, WhileTheDatabaseIsAwayRequestsGet503AndTheServersComeBackByThemselves) {
    ServerProcess running(data, args());
    ASSERT_TRUE(running.ready()) << running.output();
    ASSERT_EQ(post(running.port, formOf(1, "Before", 150000)).status, 200);

    ASSERT_TRUE(cluster.stop("fast"));
    const auto start = std::chrono::steady_clock::now();
    const Reply refused = post(running.port, formOf(2, "During", 160000));
    EXPECT_EQ(refused.status, 503);
    EXPECT_TRUE(refused.bRetryAfter);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
    // The table comes from the server's boards: nobody can add a row to the
    // database while it is away, so they are as current as they can be.
    const Reply table = get(running.port, TABLE_PATH);
    EXPECT_EQ(table.status, 200);
    EXPECT_NE(table.body.find("Before"), std::string::npos);
    EXPECT_EQ(get(running.port, "/healthz").status, 503);

    // A server started while the database is away serves its 503s and
    // migrates once the database is back.
    ServerProcess late(data, args());
    ASSERT_TRUE(late.started()) << late.output();
    EXPECT_EQ(get(late.port, "/healthz").status, 503);

    ASSERT_TRUE(cluster.start()) << cluster.readLog();
    EXPECT_TRUE(uploadsAgainWithin(running.port, formOf(2, "During", 160000), std::chrono::seconds(10)));
    EXPECT_TRUE(uploadsAgainWithin(late.port, formOf(3, "After", 170000), std::chrono::seconds(10)));
    EXPECT_EQ(get(late.port, "/healthz").status, 200);
    const Reply page = get(late.port, TABLE_PATH);
    for (const char* name : {"Before", "During", "After"})
        EXPECT_NE(page.body.find(name), std::string::npos) << name;
    EXPECT_EQ(running.terminate(), 0);
    EXPECT_EQ(late.terminate(), 0);
}

// A server keeps its statements prepared. When another server's migration
// changes what one of them returns, the statement is prepared again on a
// new connection: the uploads go on (a 503 at most while a connection
// holds the old one), and the change feed, whose look at the rows is such
// a statement, brings the other server's rows again.
TEST_F(PostgresServers, AStatementThatAnotherServersMigrationMadeStaleIsPreparedAgain) {
    ServerProcess running(data, args());
    ASSERT_TRUE(running.ready()) << running.output();
    ASSERT_EQ(post(running.port, formOf(1, "Before", 150000)).status, 200);
    ASSERT_EQ(get(running.port, "/api/v1/scores").status, 200);

    bool bOk = false;
    const std::string said = cluster.query("ALTER TABLE score_rows ALTER COLUMN wave TYPE BIGINT", &bOk);
    ASSERT_TRUE(bOk) << said;
    EXPECT_TRUE(uploadsAgainWithin(running.port, formOf(2, "Own", 140000), std::chrono::seconds(10)));
    ServerData otherData;
    ASSERT_EQ(otherData.whyNot, "");
    ServerProcess other(otherData, args());
    ASSERT_TRUE(other.ready()) << other.output();
    EXPECT_TRUE(uploadsAgainWithin(other.port, formOf(3, "Other", 130000), std::chrono::seconds(10)));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    Reply scores = get(running.port, "/api/v1/scores");
    while (scores.body.find("Other") == std::string::npos && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        scores = get(running.port, "/api/v1/scores");
    }
    for (const char* name : {"Before", "Own", "Other"})
        EXPECT_NE(scores.body.find(name), std::string::npos) << name;
}

// The same uploads, one after another, on an SQLite server and on a
// PostgreSQL server: new, known, forged and unofficial rows and the ranks in
// the replies, and the table pages with their filters, byte for byte.
TEST_F(PostgresServers, TheSameUploadsGetTheSameAnswersAndPagesAsOnSqlite) {
    ServerData sqliteData;
    ASSERT_EQ(sqliteData.whyNot, "");
    ServerProcess sqlite(sqliteData, {"--rate-limit", "0"});
    ServerProcess postgres(data, args());
    ASSERT_TRUE(sqlite.ready()) << sqlite.output();
    ASSERT_TRUE(postgres.ready()) << postgres.output();

    const std::vector<std::string> forms = mixedUploads();
    int accepted = 0;
    for (std::size_t i = 0; i < forms.size(); ++i) {
        const Reply a = post(sqlite.port, forms[i]);
        const Reply b = post(postgres.port, forms[i]);
        EXPECT_EQ(a.status, b.status) << "upload " << i;
        EXPECT_EQ(a.body, b.body) << "upload " << i;
        accepted += a.status == 200 ? 1 : 0;
    }
    EXPECT_EQ(accepted, 16) << "all but the forged one";
    for (const char* path : COMPARED_PATHS) {
        const Reply a = get(sqlite.port, path);
        const Reply b = get(postgres.port, path);
        EXPECT_EQ(a.status, b.status) << path;
        EXPECT_EQ(a.body, b.body) << path;
    }
    EXPECT_NE(get(postgres.port, "/api/v1/scores").body.find("\"Pilot"), std::string::npos);
    EXPECT_NE(get(postgres.port, "/qzr/highscoretable.php?around=pilot3").body.find("Pilot3"), std::string::npos);
}

// Uploads sent at once to two servers write the boards' sizes and counts
// from many transactions side by side, entries moving among them; the
// boards they leave are those of the same uploads sent one by one to SQLite.
TEST_F(PostgresServers, UploadsSentAtOnceToTwoServersMakeTheBoardsTheyMakeOneByOne) {
    ServerData sqliteData;
    ASSERT_EQ(sqliteData.whyNot, "");
    ServerProcess sqlite(sqliteData, {"--rate-limit", "0"});
    ServerProcess first(data, args());
    ServerProcess second(data, args());
    ASSERT_TRUE(sqlite.ready()) << sqlite.output();
    ASSERT_TRUE(first.ready() && second.ready()) << first.output() << second.output();

    // 150 players, 90 of whom play again, better or worse; many equal scores.
    constexpr int PLAYERS = 150;
    constexpr int UPLOADS = 240;
    const char* countries[] = {"DE", "FR", "IT", "ES", "GB", "US"};
    std::vector<std::string> forms;
    for (int i = 0; i < UPLOADS; ++i) {
        const int player = i % PLAYERS;
        const int again = i < PLAYERS ? 0 : i % 2 ? 500 : -500;
        forms.push_back(formOf(1000 + player, "Pilot" + std::to_string(player),
                               100000 + player * 7919 % 97 * 1000 + again, countries[player % 6]));
    }
    constexpr int THREADS = 16;
    std::vector<int> statuses(forms.size());
    std::vector<std::thread> senders;
    for (int t = 0; t < THREADS; ++t)
        senders.emplace_back([&, t] {
            for (std::size_t i = t; i < forms.size(); i += THREADS)
                statuses[i] = post(i % 2 ? second.port : first.port, forms[i]).status;
        });
    for (std::thread& t : senders)
        t.join();
    for (std::size_t i = 0; i < forms.size(); ++i) {
        ASSERT_EQ(statuses[i], 200) << "upload " << i;
        ASSERT_EQ(post(sqlite.port, forms[i]).status, 200) << "upload " << i;
    }
    for (const char* path : {"/api/v1/scores", "/api/v1/scores?country=DE", "/api/v1/scores?difficulty=1",
                             "/api/v1/scores?around=Pilot77", "/api/v1/scores?around=Pilot149&country=US",
                             "/qzr/highscoretable.php", "/qzr/highscoretable.php?period=week&country=FR"}) {
        const Reply a = get(sqlite.port, path);
        // Each server has the other's rows within the change feed's poll
        // interval: the last of them may still be on their way.
        Reply b = get(first.port, path);
        for (const auto until = std::chrono::steady_clock::now() + 3 * std::chrono::milliseconds(PostgresStore::FEED_POLL_MILLISECONDS);
             (withoutCursors(a.body) != withoutCursors(b.body) || b.body != get(second.port, path).body) &&
             std::chrono::steady_clock::now() < until;
             b = get(first.port, path))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(a.status, 200) << path;
        EXPECT_EQ(withoutCursors(a.body), withoutCursors(b.body)) << path;
        EXPECT_EQ(b.body, get(second.port, path).body) << path << ": the servers of one store share its cursors";
    }
    // A cursor one server gave is good on the other: the same next page.
    const std::string next = nextCursor(get(first.port, "/api/v1/scores").body);
    ASSERT_FALSE(next.empty());
    const Reply fromFirst = get(first.port, "/api/v1/scores?after=" + next);
    EXPECT_EQ(fromFirst.status, 200);
    EXPECT_EQ(fromFirst.body, get(second.port, "/api/v1/scores?after=" + next).body);
    EXPECT_EQ(withoutCursors(fromFirst.body),
              withoutCursors(get(sqlite.port, "/api/v1/scores?after=" + nextCursor(get(sqlite.port, "/api/v1/scores").body)).body));
}

TEST_F(PostgresServers, MigrateToCopiesAnSqliteStoreAndPrintsTheCounts) {
    ServerData sqliteData;
    ASSERT_EQ(sqliteData.whyNot, "");
    UploadBurst burst(60, 40000000);
    {
        ServerProcess sqlite(sqliteData, {"--rate-limit", "0"});
        ASSERT_TRUE(sqlite.ready()) << sqlite.output();
        burst.send(sqlite.port, 4);
        ASSERT_EQ(burst.count(200), 60);
        GameRecord forged(300, "FR");
        forged.writeRow(0, "Forger", 990000, 9, 0, 1700000000, true, 12345);
        const int forgedStatus = post(sqlite.port, uploadForm(forged.bytes())).status;
        EXPECT_TRUE(forgedStatus >= 400 && forgedStatus < 500) << forgedStatus;
        EXPECT_EQ(sqlite.terminate(), 0);
    }

    const std::string out = (sqliteData.logs() / "migrate.txt").string();
    ASSERT_EQ(migrateTo(cluster.url(), sqliteData, out), 0) << readWholeFile(out);
    const std::string printed = readWholeFile(out);
    for (const char* line : {"uploads 60 60\n", "score_rows 60 60\n", "refusals 1 1\n", "crash_reports 0 0\n"})
        EXPECT_NE(printed.find(line), std::string::npos) << printed;
    EXPECT_EQ(printed.find(cluster.url()), std::string::npos) << "the password was printed";

    const std::vector<StoredScore> copied = parseStoredScores(cluster.query(STORED_SCORES_SQL));
    const std::vector<std::string> faults = checkBurstStored(burst, copied);
    EXPECT_TRUE(faults.empty()) << testing::PrintToString(faults);
    {
        // Both stores serve the same page, and the copy takes new rows (its
        // ids count on from the copied ones).
        ServerProcess sqlite(sqliteData, {"--rate-limit", "0"});
        ServerProcess postgres(data, args());
        ASSERT_TRUE(sqlite.ready() && postgres.ready()) << postgres.output();
        EXPECT_EQ(get(sqlite.port, TABLE_PATH).body, get(postgres.port, TABLE_PATH).body);
        EXPECT_EQ(post(postgres.port, formOf(9999, "Newcomer", 140000)).status, 200);
        EXPECT_EQ(cluster.query("SELECT count(*) FROM score_rows"), "61\n");
    }

    // Into a store that is not empty, nothing is copied.
    EXPECT_EQ(migrateTo(cluster.url(), sqliteData, out), 1);
    EXPECT_NE(readWholeFile(out).find("not empty"), std::string::npos) << readWholeFile(out);
    EXPECT_EQ(cluster.query("SELECT count(*) FROM score_rows"), "61\n");
}

// The boards a copied store starts with are made at once from its rows:
// they are the boards the same uploads made one by one on SQLite, and the
// uploads that come after the copy move them on as they move SQLite's.
TEST_F(PostgresServers, MigrateToMakesTheBoardsTheUploadsMadeOnSqlite) {
    ServerData sqliteData;
    ASSERT_EQ(sqliteData.whyNot, "");
    const std::vector<std::string> forms = mixedUploads();
    {
        ServerProcess sqlite(sqliteData, {"--rate-limit", "0"});
        ASSERT_TRUE(sqlite.ready()) << sqlite.output();
        for (const std::string& form : forms)
            post(sqlite.port, form);
        EXPECT_EQ(sqlite.terminate(), 0);
    }
    const std::string out = (sqliteData.logs() / "migrate.txt").string();
    ASSERT_EQ(migrateTo(cluster.url(), sqliteData, out), 0) << readWholeFile(out);

    ServerProcess sqlite(sqliteData, {"--rate-limit", "0"});
    ServerProcess postgres(data, args());
    ASSERT_TRUE(sqlite.ready() && postgres.ready()) << postgres.output();
    auto compare = [&](const char* when) {
        for (const char* path : COMPARED_PATHS) {
            const Reply a = get(sqlite.port, path);
            EXPECT_EQ(a.status, get(postgres.port, path).status) << when << " " << path;
            EXPECT_EQ(a.body, get(postgres.port, path).body) << when << " " << path;
        }
    };
    compare("copied");
    for (const std::string& form : {formOf(103, "Pilot3", 995000, "IT"), formOf(104, "Pilot4", 1000, "ES"),
                                    formOf(900, "Newcomer", 121000, "DE")}) {
        const Reply a = post(sqlite.port, form);
        EXPECT_EQ(a.status, 200);
        EXPECT_EQ(a.body, post(postgres.port, form).body);
    }
    compare("after new uploads");
}

} // namespace

// An operator's command on the database the servers share, its output in
// the file out; its exit status.
int commandOn(const std::string& url, std::vector<std::string> words, const std::string& out) {
    words.push_back("--database");
    words.push_back(url);
    ProgramProcess run(words, {}, "tovmira-server", [out] {
        const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        dup2(fd, 1);
        dup2(fd, 2);
    });
    EXPECT_TRUE(run.waitExit(std::chrono::seconds(60)));
    return run.status;
}

// The commands on the one database reach both servers: removed rows leave
// both servers' pages and API, a block refuses the uploads either server
// takes, prune goes by age, and backup points at pg_dump.
TEST_F(PostgresServers, TheOperatorsCommandsReachEveryServerOnTheDatabase) {
    ServerProcess first(data, args());
    ServerProcess second(data, args());
    ASSERT_TRUE(first.started()) << first.output();
    ASSERT_TRUE(second.started()) << second.output();
    ASSERT_EQ(post(first.port, formOf(8001, "Cheatah", 990000)).status, 200);
    ASSERT_EQ(post(second.port, formOf(8001, "Cheatah", 980000)).status, 200);
    ASSERT_EQ(post(second.port, formOf(8002, "Impostor", 970000)).status, 200);
    ASSERT_EQ(post(first.port, formOf(8003, "Impostor", 960000)).status, 200);
    ASSERT_EQ(post(first.port, formOf(8004, "Honest", 500000)).status, 200);
    const std::string out = (data.logs() / "command.txt").string();
    auto shows = [&](const ServerProcess& server, const std::string& name) {
        return get(server.port, TABLE_PATH).body.find(name) != std::string::npos ||
               get(server.port, "/api/v1/scores").body.find("\"" + name + "\"") != std::string::npos ||
               get(server.port, "/qzr/highscoretable.php?country=DE&difficulty=1").body.find(name) !=
                   std::string::npos;
    };
    const struct {
        std::vector<std::string> words;
        std::string said;
        std::string gone;
    } removals[] = {
        {{"remove-rows", "--install-id", "8001"}, "removed 2 rows (2 official) and 2 uploads of install id 8001",
         "Cheatah"},
        {{"remove-rows", "--name", "Impostor"}, "removed 2 rows (2 official) of the name 'Impostor'", "Impostor"},
    };
    for (const auto& r : removals) {
        ASSERT_TRUE(shows(first, r.gone) && shows(second, r.gone)) << r.gone;
        EXPECT_EQ(commandOn(cluster.url(), r.words, out), 0) << readWholeFile(out);
        EXPECT_NE(readWholeFile(out).find(r.said), std::string::npos) << readWholeFile(out);
        // Each server's feed takes the removal within its poll interval.
        const auto end =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(2 * PostgresStore::FEED_POLL_MILLISECONDS);
        while ((shows(first, r.gone) || shows(second, r.gone)) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(shows(first, r.gone)) << r.gone;
        EXPECT_FALSE(shows(second, r.gone)) << r.gone;
        EXPECT_TRUE(shows(first, "Honest") && shows(second, "Honest"));
    }
    // The boards' sizes and ranks follow: Honest is first of one.
    const Reply again = post(second.port, formOf(8005, "Newcomer", 100000));
    EXPECT_NE(again.body.find("Weltrang: 2 von 2"), std::string::npos) << again.body;

    ASSERT_EQ(commandOn(cluster.url(), {"block-install", "8006", "--reason", "cheat"}, out), 0) << readWholeFile(out);
    for (const ServerProcess* server : {&first, &second}) {
        const Reply refused = post(server->port, formOf(8006, "Blocked", 100000));
        EXPECT_EQ(refused.status, 403);
        EXPECT_EQ(refused.body, "Installation gesperrt; nichts wurde gespeichert.\n");
        EXPECT_NE(get(server->port, "/metrics").body.find("tovmira_refusals_total{reason=\"blocked-install\"} 1\n"),
                  std::string::npos);
    }
    EXPECT_EQ(cluster.query("SELECT count(*) FROM uploads WHERE install_id = 8006"), "0\n");
    ASSERT_EQ(commandOn(cluster.url(), {"unblock-install", "8006"}, out), 0);
    EXPECT_EQ(post(first.port, formOf(8006, "Blocked", 100000)).status, 200);

    cluster.query("INSERT INTO crash_reports (id, report_time, version) VALUES ('old', 1000, '2.90'), "
                  "('new', extract(epoch FROM now())::bigint, '2.90')");
    cluster.query("INSERT INTO crash_files (report_id, name, data) VALUES ('old', 'crash.log', 'abc')");
    ASSERT_EQ(commandOn(cluster.url(), {"prune-crash-reports", "--older-than", "30"}, out), 0);
    EXPECT_EQ(readWholeFile(out), "removed 1 crash reports older than 30 days (1 files, 3 bytes); 1 left\n");

    EXPECT_EQ(commandOn(cluster.url(), {"backup", "--out", (data.logs() / "copy").string()}, out), 1);
    EXPECT_NE(readWholeFile(out).find("pg_dump --format=custom"), std::string::npos) << readWholeFile(out);
    EXPECT_EQ(readWholeFile(out).find(cluster.url()), std::string::npos) << "no password printed";
}
