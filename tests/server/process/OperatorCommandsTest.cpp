// The operator's commands run as an operator runs them, beside a running
// server on its SQLite store: remove-rows (the running server stops showing
// the rows), block-install (uploads refused and counted), prune-crash-reports,
// backup under a stream of uploads, and migrate-to refused while the folder
// is served.
#include "server/process/ServerFixture.h"
#include "support/CapturedRun.h"
#include "support/UploadForm.h"

#include <atomic>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <sqlite3.h>
#include <thread>

namespace {

using servertest::ServerFixture;
using servertest::StoreReader;
using testsupport::GameRecord;

// Status 0 stands for no HTTP answer, so a dead or silent server fails a check for 200 or 403 in
// the ordinary way.
struct Reply {
    int status = 0;
    std::string body;
};

class OperatorCommands : public ServerFixture {
protected:
    // The real program, as the operator types it (as root when the test is).
    testsupport::CapturedRun command(std::vector<std::string> args) {
        // The arguments came in by value, so adding the folder here leaves the caller's list as it
        // was, and c.args.back() in a failure message still names the case's own last argument.
        args.push_back("--data");
        args.push_back(folder());
        return testsupport::runCaptured(std::string(TOV_BIN_DIR) + "/tovmira-server", args, {});
    }

    Reply post(const std::string& record) {
        // The port is read from the server on each call, so a restart in mid-test needs no change
        // here. start() has to come first, since the server pointer is null until then.
        httplib::Client client("127.0.0.1", server->port);
        client.set_read_timeout(std::chrono::seconds(20));
        // The content type is worked out from the finished form, so the form is kept in a variable
        // and both calls see the same bytes.
        const std::string form = testsupport::uploadForm(record);
        const httplib::Result reply =
            client.Post("/qzr/highscoreupload.php", form, testsupport::uploadContentType(form).c_str());
        return reply ? Reply{reply->status, reply->body} : Reply{};
    }

    // The body comes back whatever the status, and empty when no answer came. An empty body
    // satisfies gone() too, so a check with gone() needs a shown() of some other name after it to
    // prove that the server still answers.
    std::string get(const std::string& path) {
        httplib::Client client("127.0.0.1", server->port);
        const httplib::Result reply = client.Get(path.c_str());
        return reply ? reply->body : std::string();
    }

    // Whether the table page and the API both show name within the time.
    bool shown(const std::string& name) {
        // This looks once and does not wait. The page is searched for the bare name anywhere in
        // its HTML, the API for the name in its JSON quotes, so test names must be words the page
        // does not use for anything else.
        return get("/qzr/highscoretable.php?lang=en").find(name) != std::string::npos &&
               get("/api/v1/scores").find("\"" + name + "\"") != std::string::npos;
    }
    // Not the same as !shown(): a name left on one of the two and missing from the other makes
    // both functions false. A removal has to reach both the page and the API.
    bool gone(const std::string& name) {
        return get("/qzr/highscoretable.php?lang=en").find(name) == std::string::npos &&
               get("/api/v1/scores").find("\"" + name + "\"") == std::string::npos;
    }
    template <class Check> bool within(std::chrono::milliseconds limit, Check check) {
        // The steady clock keeps the limit right even if the system time is set during the test.
        const auto end = std::chrono::steady_clock::now() + limit;
        for (; std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(std::chrono::milliseconds(50)))
            if (check())
                return true;
        // One more look after the time is up catches a change during the last sleep, and gives a
        // limit of zero one check.
        return check();
    }
};

// The bytes of one record from one install, each row at wave 20. Rows are entered in the order
// given, and the same name may come twice. The country matters where a test reads the reply's
// language.
std::string recordOf(std::uint32_t install, const std::vector<std::pair<std::string, int>>& rows,
                     const char* country = "GB") {
    GameRecord record(install, country);
    for (const auto& [name, score] : rows)
        record.enter(name, score, 20, 0);
    return record.bytes();
}

} // namespace

// An install's rows and a name's rows go from the page and the API of the
// running server within its poll, the next-best rows of that install and
// name do not take their place, and everybody else stays.
TEST_F(OperatorCommands, RemovedRowsLeaveTheRunningServersPagesAndApi) {
    start({"--rate-limit", "0"});
    // Cheatah has a second row so that a removal which took the best one alone would bring up
    // 980000 and keep the name on the page.
    ASSERT_EQ(post(recordOf(7001, {{"Cheatah", 990000}, {"Cheatah", 980000}, {"Sidekick", 970000}})).status, 200);
    // Impostor comes from two installs, each with an innocent name beside it. Removal by name must
    // cross installs and still leave Honest and Bystander.
    ASSERT_EQ(post(recordOf(7002, {{"Honest", 500000}, {"Impostor", 960000}})).status, 200);
    ASSERT_EQ(post(recordOf(7003, {{"Impostor", 950000}, {"Bystander", 400000}})).status, 200);
    // The names must be seen before the removal, or their absence afterwards would prove nothing.
    for (const char* name : {"Cheatah", "Sidekick", "Honest", "Impostor", "Bystander"})
        ASSERT_TRUE(shown(name)) << name;

    // The cases run in order on one store, so each one's kept names are what the earlier ones
    // left. Install 7001 sent three rows in one upload, hence 3 rows and 1 upload. A name nobody
    // has is a success with a count of 0.
    const struct {
        std::vector<std::string> args;
        std::string said;
        std::vector<std::string> gone;
        std::vector<std::string> kept;
    } cases[] = {
        {{"remove-rows", "--install-id", "7001"},
         "removed 3 rows (3 official) and 1 uploads of install id 7001",
         {"Cheatah", "Sidekick"},
         {"Honest", "Impostor", "Bystander"}},
        {{"remove-rows", "--name", "Impostor"},
         "removed 2 rows (2 official) of the name 'Impostor'",
         {"Impostor"},
         {"Honest", "Bystander"}},
        {{"remove-rows", "--name", "Nobody"}, "removed 0 rows (0 official) of the name 'Nobody'", {}, {"Honest"}},
    };
    for (const auto& c : cases) {
        const testsupport::CapturedRun run = command(c.args);
        EXPECT_EQ(run.status, 0) << c.args.back() << run.err;
        EXPECT_NE(run.out.find(c.said), std::string::npos) << run.out;
        // The command works in a process of its own, and the server learns of the change at its
        // next poll, so the names get up to three seconds to go.
        for (const std::string& name : c.gone)
            EXPECT_TRUE(within(std::chrono::seconds(3), [&] { return gone(name); })) << name << " still shown";
        // The kept names are looked at after the removed ones have gone, when the server has
        // already taken up the change. Looking earlier could pass on the old boards.
        for (const std::string& name : c.kept)
            EXPECT_TRUE(shown(name)) << name << " lost with " << c.args.back();
    }
    StoreReader store(folder());
    // Asked of the store itself, since rows hidden from the boards but still stored would pass the
    // checks above.
    EXPECT_EQ(store.number("SELECT COUNT(*) FROM score_rows WHERE install_id = 7001 OR name = 'Impostor'"), 0);
    EXPECT_EQ(store.number("SELECT COUNT(*) FROM uploads WHERE install_id = 7001"), 0);

    // The player's next upload is answered as any other, and its rows are
    // shown again; the removal said nothing to it.
    const Reply again = post(recordOf(7001, {{"Cheatah", 60000}}));
    EXPECT_EQ(again.status, 200);
    // The first line of the reply alone, because the rank lines after it depend on the other
    // players.
    EXPECT_EQ(again.body.substr(0, again.body.find('\n')), "New scores: 1") << again.body;
    EXPECT_TRUE(shown("Cheatah"));

    // A restarted server builds its boards from the rows that are left.
    ASSERT_EQ(server->terminate(), 0);
    // start() builds the new server before it lets go of the old one, and both use the same
    // folder, so the old one has to be terminated first.
    start({"--rate-limit", "0"});
    EXPECT_TRUE(gone("Impostor"));
    EXPECT_TRUE(gone("Sidekick"));
    EXPECT_TRUE(shown("Cheatah"));
}

// The same record is refused while the block stands and accepted once it is lifted, with another
// install uploading in between to show that the block reaches one install only.
TEST_F(OperatorCommands, ABlockedInstallsUploadsAreRefusedCountedAndNotKept) {
    start({"--rate-limit", "0"});
    testsupport::CapturedRun run = command({"block-install", "7100", "--reason", "scores from a memory editor"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("blocked install 7100"), std::string::npos) << run.out;
    // Blocking twice is reported and does no harm; this call also shows that the reason may be
    // left out.
    EXPECT_NE(command({"block-install", "7100"}).out.find("was blocked already"), std::string::npos);

    // Refused in the language of the upload's country, one line.
    const struct {
        const char* country;
        const char* line;
    } languages[] = {
        {"GB", "This install is blocked; nothing was stored.\n"},
        {"DE", "Installation gesperrt; nichts wurde gespeichert.\n"},
    };
    for (const auto& l : languages) {
        const Reply refused = post(recordOf(7100, {{"Blocked", 900000}}, l.country));
        EXPECT_EQ(refused.status, 403) << l.country;
        EXPECT_EQ(refused.body, l.line);
    }
    EXPECT_EQ(post(recordOf(7101, {{"Other", 800000}})).status, 200) << "another install uploads";
    const std::string metrics = get("/metrics");
    // One refusal for each entry in languages, so a new entry there changes both counts of 2. The
    // line end in the search text keeps a count such as 20 from matching.
    EXPECT_NE(metrics.find("tovmira_refusals_total{reason=\"blocked-install\"} 2\n"), std::string::npos) << metrics;
    EXPECT_NE(metrics.find("status=\"403\"} 2\n"), std::string::npos) << metrics;
    {
        StoreReader store(folder());
        // The block must leave neither the upload nor its rows, so both tables are asked.
        EXPECT_EQ(store.number("SELECT COUNT(*) FROM uploads WHERE install_id = 7100"), 0);
        EXPECT_EQ(store.number("SELECT COUNT(*) FROM score_rows WHERE install_id = 7100"), 0);
    }

    run = command({"unblock-install", "7100"});
    EXPECT_NE(run.out.find("unblocked install 7100"), std::string::npos) << run.out;
    EXPECT_NE(command({"unblock-install", "7100"}).out.find("was not blocked"), std::string::npos);
    EXPECT_EQ(post(recordOf(7100, {{"Blocked", 900000}})).status, 200);
}

TEST_F(OperatorCommands, PruneTakesOnlyTheReportsOlderThanItsDays) {
    start();
    // Each log is exactly 1000 bytes, which gives the byte counts expected below: two reports
    // pruned are 2000 bytes.
    const std::vector<servertest::Field> fields{{"gameName", "Tovmira", ""},
                                               {"gameVersion", "2.90", ""},
                                               {"crashLog", std::string(1000, 'l'), "crash.log"}};
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(servertest::request(host(), "/qzr/crashreport.php", fields).status, 200);
    {
        // Two of them from weeks ago.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((folder() + "/scores.sqlite").c_str(), &db), SQLITE_OK);
        // The server has the same database open, so a lock is waited for up to five seconds
        // instead of failing the update at once.
        sqlite3_busy_timeout(db, 5000);
        // Twenty days lies between the two limits tried below: with 30 days nothing is old enough,
        // with 14 the two reports with the lowest ids are.
        const std::string backdate = "UPDATE crash_reports SET report_time = report_time - 20 * 86400 WHERE id IN "
                                     "(SELECT id FROM crash_reports ORDER BY id LIMIT 2)";
        EXPECT_EQ(sqlite3_exec(db, backdate.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    // The order matters: 30 days leaves all 3, 14 days takes 2 and leaves 1, and the same command
    // again finds nothing more to take.
    const struct {
        const char* days;
        const char* said;
    } cases[] = {
        {"30", "removed 0 crash reports older than 30 days (0 files, 0 bytes); 3 left"},
        {"14", "removed 2 crash reports older than 14 days (2 files, 2000 bytes); 1 left"},
        {"14", "removed 0 crash reports older than 14 days (0 files, 0 bytes); 1 left"},
    };
    for (const auto& c : cases) {
        const testsupport::CapturedRun run = command({"prune-crash-reports", "--older-than", c.days});
        EXPECT_EQ(run.status, 0) << run.err;
        // The whole output is compared, so an extra line fails as well.
        EXPECT_EQ(run.out, std::string(c.said) + "\n");
    }
    StoreReader store(folder());
    EXPECT_EQ(store.number("SELECT COUNT(*) FROM crash_files"), 1);
    EXPECT_EQ(command({"crash-reports"}).out.find('\n'), command({"crash-reports"}).out.size() - 1) << "one listed";
}

// Uploads go on while the backup runs; the copy holds every upload answered
// before the command started and opens as a server's store as it is.
TEST_F(OperatorCommands, ABackupTakenUnderUploadsHoldsEveryAcknowledgedRow) {
    start({"--rate-limit", "0"});
    // Shared with the upload thread. Upload i comes from install 20000 + i and the thread stops at
    // the first failure, so a value of n means that installs 20000 to 20000 + n - 1 were all
    // answered with 200.
    std::atomic<int> acknowledged{0};
    std::atomic<bool> bStop{false};
    std::thread uploads([&] {
        httplib::Client client("127.0.0.1", server->port);
        client.set_read_timeout(std::chrono::seconds(20));
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Three limits end the loop, so the thread can be joined even if the test never sets bStop
        // in time.
        for (int i = 0; i < 5000 && !bStop && std::chrono::steady_clock::now() < end; ++i) {
            const std::string form = testsupport::uploadForm(recordOf(std::uint32_t(20000 + i), {{"Pilot", 50000 + i}}));
            const httplib::Result reply =
                client.Post("/qzr/highscoreupload.php", form, testsupport::uploadContentType(form).c_str());
            if (!reply || reply->status != 200)
                break;
            acknowledged = i + 1;
        }
    });
    // An EXPECT and not an ASSERT: an ASSERT returns from the test, and destroying a thread that
    // has not been joined ends the whole program. The ASSERTs wait until after the join.
    EXPECT_TRUE(within(std::chrono::seconds(15), [&] { return acknowledged >= 200; }));
    // Read before the command starts, so these uploads are the ones the copy must hold.
    const int before = acknowledged.load();
    const std::filesystem::path copy = data.logs() / "copy.sqlite";
    const testsupport::CapturedRun run = command({"backup", "--out", copy.string()});
    // Read before bStop is set, so the growth since the first reading happened while the command
    // ran.
    const int after = acknowledged.load();
    bStop = true;
    uploads.join();
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(" rows, "), std::string::npos) << run.out;
    EXPECT_GT(after, before) << "the uploads went on during the backup";
    RecordProperty("acknowledged_before", before);

    // The copy as a store of its own: a server opens it as it is.
    testsupport::ServerData restored;
    // The one file is all that is taken over, so the backup must be complete without any companion
    // file of SQLite's.
    std::filesystem::copy_file(copy, restored.folder / "scores.sqlite");
    // A file copied by root belongs to root, so it is handed to the test account before the server
    // opens it.
    if (geteuid() == 0) {
        const passwd* account = getpwnam(testsupport::SERVER_TEST_USER);
        ASSERT_EQ(chown((restored.folder / "scores.sqlite").c_str(), account->pw_uid, account->pw_gid), 0);
    }
    {
        StoreReader store(restored.folder.string());
        const long long rows = store.number("SELECT COUNT(*) FROM score_rows");
        EXPECT_GE(rows, before);
        // Each upload is one row from its own install, so the count must be exact: with 200
        // answered, installs 20000 to 20199 have 200 rows. Later uploads may or may not be in the
        // copy, hence the looser check on the total.
        EXPECT_EQ(store.number("SELECT COUNT(*) FROM score_rows WHERE install_id < " + std::to_string(20000 + before)),
                  before)
            << "every upload answered before the backup began";
        // Each upload records how many new rows it brought; a copy made in the middle of one would
        // show a different number.
        EXPECT_EQ(store.number("SELECT COUNT(*) FROM uploads u WHERE new_rows != (SELECT COUNT(*) FROM score_rows r "
                               "WHERE r.upload_id = u.id)"),
                  0)
            << "no upload in part";
    }
    testsupport::ServerProcess fromCopy(restored, {"--rate-limit", "0"});
    ASSERT_TRUE(fromCopy.started()) << fromCopy.output();
    httplib::Client client("127.0.0.1", fromCopy.port);
    const httplib::Result page = client.Get("/api/v1/scores");
    ASSERT_TRUE(page);
    EXPECT_NE(page->body.find("\"Pilot\""), std::string::npos);
}

TEST_F(OperatorCommands, MigrateToIsRefusedWhileAServerHoldsTheFolder) {
    start();
    ASSERT_EQ(post(recordOf(7200, {{"Ann", 60000}})).status, 200);
    // The target needs no database, because the refusal wanted here is about the folder. The
    // message is checked along with the status, since another failure could end in an error as
    // well.
    const testsupport::CapturedRun run = command({"migrate-to", "postgresql://tovmira@127.0.0.1:1/none"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("is served by a running tovmira-server; stop it first"), std::string::npos) << run.err;
    EXPECT_EQ(post(recordOf(7201, {{"Bob", 60000}})).status, 200) << "the server serves on";
}
