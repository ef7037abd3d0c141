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

TEST(ScoreServerThreads, UploadsFromManyClientsAtOnceAreEachKeptAndCounted) {
    ServerSettings settings;
    settings.limits.workerThreads = 4;
    settings.limits.rateLimitPerMinute = 1000;
    settings.tagKey = DEFAULT_HIGHSCORE_TAG_KEY;
    ScoreServer server(settings);
    std::string error;
    ASSERT_TRUE(server.bind("127.0.0.1", 0, error)) << error;
    SqliteStore store(testsupport::scratchFolder("threads").string(), 5);
    std::thread serving([&] { server.serve(store); });

    constexpr int UPLOADS = 24;
    std::vector<std::unique_ptr<HttpRequest>> requests;
    const std::string host = "127.0.0.1:" + std::to_string(server.port());
    for (int i = 0; i < UPLOADS; ++i) {
        testsupport::GameRecord record(std::uint32_t(1000 + i), "--");
        record.enter("Thread", 200000 + i, 20, 0);
        const std::string bytes = record.bytes();
        requests.push_back(std::make_unique<HttpRequest>(host, "/qzr/highscoreupload.php"));
        requests.back()->addField("HSTfile", bytes.data(), int(bytes.size()), "Tovmira.hst");
        requests.back()->start();
    }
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
    server.stop();
    serving.join();
    for (auto& request : late)
        EXPECT_NE(waitForResult(*request, 60), HTTP_RUNNING);
}

TEST(ScoreServerThreads, PagesReadByManyBrowsersAtOnceWhileRowsArriveAreWhole) {
    ServerSettings settings;
    settings.limits.workerThreads = 4;
    settings.limits.rateLimitPerMinute = 0;
    settings.tagKey = DEFAULT_HIGHSCORE_TAG_KEY;
    ScoreServer server(settings);
    std::string error;
    ASSERT_TRUE(server.bind("127.0.0.1", 0, error)) << error;
    SqliteStore store(testsupport::scratchFolder("pages").string(), 5);
    std::thread serving([&] { server.serve(store); });
    const std::string host = "127.0.0.1:" + std::to_string(server.port());

    // A few pages asked for again and again, so that most are sent from the
    // cache, in two languages and compressed or not.
    const char* const paths[] = {"/qzr/highscoretable.php?lang=en", "/qzr/highscoretable.php?lang=de&country=--",
                                 "/qzr/highscoretable.php?period=week", "/api/v1/scores?difficulty=0"};
    constexpr int BROWSERS = 4, PAGES = 24;
    std::vector<std::thread> browsers;
    std::vector<int> whole(BROWSERS, 0);
    for (int b = 0; b < BROWSERS; ++b)
        browsers.emplace_back([&, b] {
            httplib::Client client("127.0.0.1", server.port());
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
    for (int i = 0; i < 8; ++i) {
        testsupport::GameRecord record(std::uint32_t(2000 + i), "--");
        record.enter("Reader", 100000 + i, 20, 0);
        const std::string bytes = record.bytes();
        uploads.push_back(std::make_unique<HttpRequest>(host, "/qzr/highscoreupload.php"));
        uploads.back()->addField("HSTfile", bytes.data(), int(bytes.size()), "Tovmira.hst");
        uploads.back()->start();
    }
    for (auto& browser : browsers)
        browser.join();
    for (auto& upload : uploads)
        EXPECT_EQ(waitForResult(*upload, 60), HTTP_DONE) << upload->error;
    for (int b = 0; b < BROWSERS; ++b)
        EXPECT_EQ(whole[static_cast<std::size_t>(b)], PAGES) << b;
    server.stop();
    serving.join();
}
