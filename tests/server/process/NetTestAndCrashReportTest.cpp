// The network test and the crash report against the real server, with the
// game's own client; the crash report back out through the command line.
#include "engine/core/net/NetAddress.h"
#include "server/endpoints/CrashReportHandler.h"
#include "server/endpoints/ReplyCatalogue.h"
#include "server/process/ServerFixture.h"
#include "support/CapturedRun.h"
#include "support/ScreenshotBytes.h"

#include <regex>
#include <string>

namespace {

using servertest::Answer;
using servertest::ServerFixture;
using servertest::StoreReader;

// Runs the real server on loopback and posts the network test and crash report forms to it,
// through the game's own request and, where a request header or the body of a refusal matters,
// through a plain httplib client. A test calls start() before it uses host() or server, since both
// belong to the running process. Replies are compared with fixed text or with the line
// ReplyCatalogue gives. What was kept is read back through the server program's own commands or
// with a read-only StoreReader on the same data folder.
const std::vector<servertest::Field> GAME_FIELDS{{"gameName", "Tovmira", ""}, {"gameVersion", "2.90", ""}};

// An empty fixture: it gives the tests a suite name of their own, while start(), host() and server
// come from ServerFixture.
class NetTest : public ServerFixture {};
class CrashReport : public ServerFixture {};

} // namespace

TEST_F(NetTest, AnIpv4ClientGetsTheAddressTheGameKeeps) {
    start();
    const Answer answer = servertest::request(host(), "/qzr/nettest.php", GAME_FIELDS);
    // ASSERT rather than EXPECT, since after a failed request the response is empty and the checks
    // below would only hide the error printed here.
    ASSERT_EQ(answer.status, 200) << answer.error;
    EXPECT_EQ(answer.response, "127.0.0.1:23006");
    EXPECT_TRUE(NetAddress::parse(answer.response)) << "the wizard stores it";

    // One thing is wrong in each form: another game, another version, and no version at all. The
    // size printed on a failure is 2, 2 or 1, so it singles out the last one.
    for (const auto& fields : {std::vector<servertest::Field>{{"gameName", "Other", ""}, {"gameVersion", "2.90", ""}},
                               std::vector<servertest::Field>{{"gameName", "Tovmira", ""}, {"gameVersion", "3.0", ""}},
                               std::vector<servertest::Field>{{"gameName", "Tovmira", ""}}}) {
        EXPECT_EQ(servertest::request(host(), "/qzr/nettest.php", fields).status, 400) << fields.size();
    }
}

TEST_F(NetTest, AnIpv6ClientIsToldWhyNoAddressIsKept) {
    // The fixture's host() is not used here; the address comes from the process that start()
    // returns. A machine without IPv6 loopback skips the test instead of failing it.
    testsupport::ServerProcess& v6 = start({}, "::1");
    if (!v6.started())
        GTEST_SKIP() << "no IPv6 loopback here: " << v6.output();
    const Answer answer = servertest::request(v6.host(), "/qzr/nettest.php", GAME_FIELDS);
    ASSERT_EQ(answer.status, 200) << answer.error;
    // The explanation must not parse as an address, or the game would take it for one. The status
    // is still 200, so the client passes the three lines on as an ordinary reply.
    EXPECT_FALSE(NetAddress::parse(answer.response));
    EXPECT_EQ(answer.lines, (std::vector<std::string>{"This server sees you through IPv6,",
                                                      "but the game keeps only an IPv4 address,",
                                                      "so no address was stored."}));
}

TEST_F(NetTest, XForwardedForIsBelievedOnlyFromATrustedProxy) {
    httplib::MultipartFormDataItems form{{"gameName", "Tovmira", "", ""}, {"gameVersion", "2.90", "", ""}};
    const httplib::Headers forwarded{{"X-Forwarded-For", "198.51.100.23"}};
    {
        // The first server runs without a trusted proxy and is stopped before the second starts.
        // The block also ends its client, which was bound to the first server's port.
        start();
        httplib::Client client("127.0.0.1", server->port);
        const httplib::Result answer = client.Post("/qzr/nettest.php", forwarded, form);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->body, "127.0.0.1:23006") << "nobody vouches for the header";
        EXPECT_EQ(server->terminate(), 0);
    }
    start({"--trusted-proxy", "127.0.0.1"});
    httplib::Client client("127.0.0.1", server->port);
    const httplib::Result answer = client.Post("/qzr/nettest.php", forwarded, form);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body, "198.51.100.23:23006");
    EXPECT_NE(server->output().find(" 198.51.100.0/24"), std::string::npos) << "logged by the client's network";
    EXPECT_EQ(server->output().find("198.51.100.23"), std::string::npos) << "never the whole address";
}

TEST_F(CrashReport, AReportIsKeptListedAndWrittenBackOut) {
    start();
    const std::filesystem::path out = data.logs() / "out";
    // The length is given because the text holds a NUL: 14 bytes before it, the NUL, and 11 after
    // it make 26. Without it the string would end after the first line, and the test would no
    // longer show that a NUL is kept.
    const std::string log("The crash log\n\0with a NUL\n", 26);
    const std::string screenshot = testsupport::screenshotBytes(data.logs());
    const std::string traffic(3000, '\x7f');
    std::vector<servertest::Field> fields = GAME_FIELDS;
    // A whole path is sent as the file name. The listing below has to match from end to end with
    // plain crash.log in it, so neither the path nor the game's own file name may show there.
    fields.push_back({"crashLog", log, "/home/ann/.local/share/Drovane/Tovmira/2.90/crash.Tovmira.log"});
    fields.push_back({"crashScreenshot", screenshot, "crash.Tovmira.jpg"});
    fields.push_back({"crashNetTraffic", traffic, "crash.Tovmira.net"});
    const Answer answer = servertest::request(host(), "/qzr/crashreport.php", fields);
    ASSERT_EQ(answer.status, 200) << answer.error;
    // The match holds iterators into answer.lines[0] and no copy of the text, so answer must live
    // and stay unchanged as long as id is used, which is down to the written report.
    std::smatch id;
    ASSERT_EQ(answer.lines.size(), 1u);
    ASSERT_TRUE(std::regex_match(answer.lines[0], id,
                                 std::regex(R"(Thank you! Your report was kept as (\d{8}-\d{6}-[0-9a-f]{8})\.)")))
        << answer.lines[0];

    const std::string program = std::string(TOV_BIN_DIR) + "/tovmira-server";
    // The command runs as a second process on the same data folder while the server is still up.
    testsupport::CapturedRun list = testsupport::runCaptured(program, {"crash-reports", "--data", folder()}, {});
    ASSERT_EQ(list.status, 0) << list.err;
    // The whole output must match, so exactly one report is listed: its id, a UTC time, the
    // version, then each file with its size in bytes. The sizes come from the data sent, 26 for
    // the log and 3000 for the traffic.
    EXPECT_TRUE(std::regex_match(list.out, std::regex(id[1].str() + R"( \d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ 2\.90 )" +
                                                      "crash.jpg " + std::to_string(screenshot.size()) +
                                                      " crash.log 26 crash.net 3000\n")))
        << list.out;

    testsupport::CapturedRun written =
        testsupport::runCaptured(program, {"crash-report", id[1].str(), "--data", folder(), "--out", out.string()}, {});
    ASSERT_EQ(written.status, 0) << written.err;
    // Compared byte for byte with what was sent, so a change to the NUL, the line ends or the
    // binary data would show.
    EXPECT_EQ(testsupport::readWholeFile(out / "crash.log"), log);
    EXPECT_EQ(testsupport::readWholeFile(out / "crash.jpg"), screenshot);
    EXPECT_EQ(testsupport::readWholeFile(out / "crash.net"), traffic);

    // This id has the right shape, 8 digits, 6 digits and 8 hex digits, but names no report, so it
    // is the lookup that fails.
    testsupport::CapturedRun unknown = testsupport::runCaptured(
        program, {"crash-report", "20200101-000000-00000000", "--data", folder(), "--out", out.string()}, {});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("no crash report"), std::string::npos) << unknown.err;
}

TEST_F(CrashReport, AReportThatBreaksTheRulesIsRefusedAndNotKept) {
    start();
    const std::string screenshot = testsupport::screenshotBytes(data.logs());
    // Copies the valid game fields and adds the given ones, so that a case built with it breaks a
    // rule through its files alone.
    auto with = [](std::vector<servertest::Field> extra) {
        std::vector<servertest::Field> fields = GAME_FIELDS;
        fields.insert(fields.end(), extra.begin(), extra.end());
        return fields;
    };
    // Each case breaks one rule. Size has a status of its own: a log of 1048577 bytes, one more
    // than 1 << 20, gets 413, while a wrong or missing part gets 400.
    const struct {
        const char* what;
        std::vector<servertest::Field> fields;
        int status;
    } cases[] = {
        {"no files", GAME_FIELDS, 400},
        {"a screenshot that is no JPEG", with({{"crashScreenshot", "GIF89a....", "crash.jpg"}}), 400},
        {"a screenshot cut short", with({{"crashScreenshot", screenshot.substr(0, screenshot.size() / 2), "x.jpg"}}),
         400},
        {"a log over 1 MB", with({{"crashLog", std::string((1 << 20) + 1, 'l'), "crash.log"}}), 413},
        {"an unknown file", with({{"crashLog", "log", "crash.log"}, {"coreDump", "x", "core"}}), 400},
        {"another game", {{"gameName", "Other", ""}, {"gameVersion", "2.90", ""}, {"crashLog", "log", "a.log"}}, 400},
        {"a version with a terminal's escape",
         {{"gameName", "Tovmira", ""}, {"gameVersion", "\x1b[2J", ""}, {"crashLog", "log", "a.log"}},
         400},
    };
    for (const auto& c : cases)
        EXPECT_EQ(servertest::request(host(), "/qzr/crashreport.php", c.fields).status, c.status) << c.what;
    StoreReader store(folder());
    // Counted after all the cases, so one stored report from any of them fails the test. A query
    // that cannot run gives -1 and a failure of its own, so it cannot pass for an empty table.
    EXPECT_EQ(store.number("SELECT COUNT(*) FROM crash_reports"), 0);
}

namespace {

// The game names its language in every request's query; the crash report
// carries no country, so that is the only way its replies can follow the
// player's language. The body of a refusal is read with a plain client,
// since the game's own shows only the status of a refused request.
TEST_F(CrashReport, ItsRepliesAndRefusalsComeInTheLanguageTheQueryNames) {
    start();
    const std::string screenshot = testsupport::screenshotBytes(data.logs());
    // Each query stands beside the language its replies must come in. In the Spanish word the hex
    // escape ends at the G, which is no hex digit, so it stays a single byte.
    const struct {
        const char* query;
        LanguageIndex language;
        const char* thanks; // the reply's first word, in code page 1252
    } cases[] = {
        {"?lang=en", LANGUAGE_ENGLISH, "Thank"},
        {"?lang=fr", LANGUAGE_FRENCH, "Merci"},
        {"?lang=de", LANGUAGE_GERMAN, "Danke"},
        {"?lang=it", LANGUAGE_ITALIAN, "Grazie"},
        {"?lang=es", LANGUAGE_SPANISH, "\xA1Gracias"},
        // An unknown or missing language is English.
        {"?lang=pt", LANGUAGE_ENGLISH, "Thank"},
        {"", LANGUAGE_ENGLISH, "Thank"},
    };
    httplib::Client client("127.0.0.1", server->port);
    // Joins status and body into one string, such as "400 " and the line, so that one comparison
    // checks both. A request without an answer gives "no answer", which matches no expected text.
    auto post = [&](const std::string& path, const httplib::MultipartFormDataItems& form) {
        const httplib::Result answer = client.Post(path, form);
        return answer ? std::to_string(answer->status) + " " + answer->body : std::string("no answer");
    };
    for (const auto& c : cases) {
        const std::string path = std::string("/qzr/crashreport.php") + c.query;
        std::vector<servertest::Field> fields = GAME_FIELDS;
        fields.push_back({"crashLog", "The crash log\n", "crash.Tovmira.log"});
        fields.push_back({"crashScreenshot", screenshot, "crash.Tovmira.jpg"});
        const Answer kept = servertest::request(host(), path, fields);
        ASSERT_EQ(kept.status, 200) << c.query << " " << kept.error;
        ASSERT_EQ(kept.lines.size(), 1u) << c.query;
        // rfind with position 0 finds the word only at the very start, so this asks whether the
        // line begins with it.
        EXPECT_EQ(kept.lines[0].rfind(c.thanks, 0), 0u) << c.query << ": " << kept.lines[0];
        // The id is 8 + 1 + 6 + 1 + 8 = 24 characters, with a full stop after it, so it starts 25
        // from the end whatever the language. The English line has 60 characters, and its id
        // starts at 35.
        const std::string id = kept.lines[0].substr(kept.lines[0].size() - 25, 24);
        EXPECT_TRUE(CrashReportHandler::isId(id)) << id;
        EXPECT_EQ(kept.lines[0], ReplyCatalogue::line(c.language, ReplyId::CrashReportKept, {id})) << c.query;

        const httplib::MultipartFormDataItems game{{"gameName", "Tovmira", "", ""}, {"gameVersion", "2.90", "", ""}};
        httplib::MultipartFormDataItems notJpeg = game;
        notJpeg.push_back({"crashScreenshot", "GIF89a....", "crash.jpg", "image/jpeg"});
        httplib::MultipartFormDataItems unknownField = game;
        unknownField.push_back({"coreDump", "x", "core", ""});
        // The catalogue's line has no line end but the body of a refusal does, so it is added
        // here. The game's request has already split its reply into lines, which is why the kept
        // report is compared without one.
        const std::string line = ReplyCatalogue::line(c.language, ReplyId::CrashReportBadForm) + "\n";
        EXPECT_EQ(post(path, game), "400 " + line) << c.query << ": no files";
        EXPECT_EQ(post(path, unknownField), "400 " + line) << c.query << ": a field the form does not know";
        // A file that is no JPEG has a message of its own; the two cases above share the one for a
        // bad form.
        EXPECT_EQ(post(path, notJpeg), "400 " + ReplyCatalogue::line(c.language, ReplyId::CrashReportNotJpeg) + "\n")
            << c.query;
    }
}

// The network test's refusal follows the query too; its answer to an IPv4
// client is an address, the same in every language.
TEST_F(NetTest, ItsRefusalComesInTheLanguageTheQueryNames) {
    start();
    httplib::Client client("127.0.0.1", server->port);
    const httplib::MultipartFormDataItems otherGame{{"gameName", "Other", "", ""}, {"gameVersion", "2.90", "", ""}};
    for (const auto& [code, language] : {std::pair{"en", LANGUAGE_ENGLISH}, std::pair{"fr", LANGUAGE_FRENCH},
                                         std::pair{"de", LANGUAGE_GERMAN}, std::pair{"it", LANGUAGE_ITALIAN},
                                         std::pair{"es", LANGUAGE_SPANISH}}) {
        const std::string path = std::string("/qzr/nettest.php?lang=") + code;
        // The plain client is needed for the refusal's text, and the game's own request then asks
        // the same path with a valid form.
        const httplib::Result refused = client.Post(path, otherGame);
        ASSERT_TRUE(refused) << code;
        EXPECT_EQ(refused->status, 400) << code;
        EXPECT_EQ(refused->body, ReplyCatalogue::line(language, ReplyId::NetTestWrongGame) + "\n") << code;
        const Answer answer = servertest::request(host(), path, GAME_FIELDS);
        EXPECT_EQ(answer.response, "127.0.0.1:23006") << code;
    }
}

} // namespace
