// Runs under ThreadSanitizer as well: the whole server in this process
// (its pool, the handlers, the rate limit, the metrics and the SQLite
// store) taking uploads from several game clients at once, then stopped
// while it serves; and its table pages read by several browsers at once,
// pages made, kept and sent again from the page cache while rows arrive.
#include "engine/core/net/HttpRequest.h"
#include "server/http/ScoreServer.h"
#include "server/store/SqliteStore.h"
#include "support/GameRecord.h"
#include "support/LoopbackHttpServer.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

// The whole server on a SQLite store of its own, serving on a thread of
// its own until stopped.
class Serving {
public:
    Serving(int rateLimitPerMinute, const char* folder)
        : server(settingsWith(rateLimitPerMinute)), store(testsupport::scratchFolder(folder).string(), 5) {
        if (!server.bind("127.0.0.1", 0, error))
            return;
        host = "127.0.0.1:" + std::to_string(server.port());
        serving = std::thread([this] { server.serve(store); });
    }
    ~Serving() { stop(); }
    void stop() {
        if (serving.joinable()) {
            server.stop();
            serving.join();
        }
    }

    ScoreServer server;
    SqliteStore store;
    std::string error; // why it could not listen
    std::string host;

private:
    static ServerSettings settingsWith(int rateLimitPerMinute) {
        ServerSettings settings;
        settings.limits.workerThreads = 4;
        settings.limits.rateLimitPerMinute = rateLimitPerMinute;
        settings.tagKey = DEFAULT_HIGHSCORE_TAG_KEY;
        return settings;
    }
    std::thread serving;
};

// The game's upload of one record of one entry, started.
std::unique_ptr<HttpRequest> startUpload(const std::string& host, std::uint32_t install, const char* name,
                                         int score) {
    testsupport::GameRecord record(install, "--");
    record.enter(name, score, 20, 0);
    const std::string bytes = record.bytes();
    auto request = std::make_unique<HttpRequest>(host, "/qzr/highscoreupload.php");
    request->addField("HSTfile", bytes.data(), int(bytes.size()), "Tovmira.hst");
    request->start();
    return request;
}

} // namespace

TEST(ScoreServerThreads, UploadsFromManyClientsAtOnceAreEachKeptAndCounted) {
    Serving s(1000, "threads");
    ASSERT_EQ(s.error, "");
    ScoreServer& server = s.server;
    SqliteStore& store = s.store;
    const std::string& host = s.host;

    constexpr int UPLOADS = 24;
    std::vector<std::unique_ptr<HttpRequest>> requests;
    for (int i = 0; i < UPLOADS; ++i)
        requests.push_back(startUpload(host, std::uint32_t(1000 + i), "Thread", 200000 + i));
    for (auto& request : requests) {
        ASSERT_EQ(waitForResult(*request, 60), HTTP_DONE) << request->error;
        EXPECT_EQ(request->lines.front(), "New scores: 1");
    }
    EXPECT_EQ(store.tableRows({std::nullopt, std::nullopt, 100}).size(), std::size_t(UPLOADS));
    EXPECT_NE(server.metrics().render().find("tovmira_rows_total{result=\"accepted\"} 24\n"), std::string::npos);

    // Stopped with requests still coming.
    std::vector<std::unique_ptr<HttpRequest>> late;
    for (int i = 0; i < 4; ++i) {
        late.push_back(std::make_unique<HttpRequest>(host, "/healthz"));
        late.back()->start();
    }
    s.stop();
    for (auto& request : late)
        EXPECT_NE(waitForResult(*request, 60), HTTP_RUNNING);
}

TEST(ScoreServerThreads, PagesReadByManyBrowsersAtOnceWhileRowsArriveAreWhole) {
    Serving s(0, "pages");
    ASSERT_EQ(s.error, "");
    const int port = s.server.port();

    // A few pages asked for again and again, so that most are sent from the
    // cache, in two languages and compressed or not.
    const char* const paths[] = {"/qzr/highscoretable.php?lang=en", "/qzr/highscoretable.php?lang=de&country=--",
                                 "/qzr/highscoretable.php?period=week", "/api/v1/scores?difficulty=0"};
    constexpr int BROWSERS = 4, PAGES = 24;
    std::vector<std::thread> browsers;
    std::vector<int> whole(BROWSERS, 0);
    for (int b = 0; b < BROWSERS; ++b)
        browsers.emplace_back([&, b] {
            httplib::Client client("127.0.0.1", port);
            client.set_read_timeout(60, 0);
            client.set_decompress(true);
            for (int i = 0; i < PAGES; ++i) {
                httplib::Headers headers;
                if ((b + i) % 2 == 1)
                    headers.emplace("Accept-Encoding", "gzip");
                const auto reply = client.Get(paths[(b + i) % std::size(paths)], headers);
                if (reply && reply->status == 200 && !reply->body.empty() &&
                    (reply->body.back() == '\n' || reply->body.back() == '}'))
                    ++whole[static_cast<std::size_t>(b)];
            }
        });
    std::vector<std::unique_ptr<HttpRequest>> uploads;
    for (int i = 0; i < 8; ++i)
        uploads.push_back(startUpload(s.host, std::uint32_t(2000 + i), "Reader", 100000 + i));
    for (auto& browser : browsers)
        browser.join();
    for (auto& upload : uploads)
        EXPECT_EQ(waitForResult(*upload, 60), HTTP_DONE) << upload->error;
    for (int b = 0; b < BROWSERS; ++b)
        EXPECT_EQ(whole[static_cast<std::size_t>(b)], PAGES) << b;
}
