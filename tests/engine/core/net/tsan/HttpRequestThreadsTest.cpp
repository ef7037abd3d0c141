// Runs under ThreadSanitizer as well: the owner polls the state while the
// workers write their results, and reads them only after the final state.
#include "engine/core/net/HttpRequest.h"
#include "support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

TEST(HttpRequestThreads, ConcurrentRequestsPublishTheirResultsWithTheState) {
    // The body ends in a line break, so a correct split gives exactly two lines and no empty third
    // one.
    LoopbackHttpServer server({LoopbackHttpServer::ok("first\r\nsecond\r\n")});
    std::vector<std::unique_ptr<HttpRequest>> requests;
    for (int i = 0; i < 4; ++i) {
        requests.push_back(std::make_unique<HttpRequest>(server.host(), "/qzr/nettest.php"));
        std::string version = "2.9" + std::to_string(i);
        requests.back()->addField("gameVersion", version.data(), static_cast<int>(version.size()), "");
        // Starting inside the loop lets the four workers overlap; the owner begins to wait only
        // after the last start.
        requests.back()->start();
    }
    for (auto& r : requests) {
        // The assertion must come before the reads below, since the worker may still be writing
        // lines and error until the final state is seen.
        ASSERT_EQ(waitForResult(*r), HTTP_DONE) << r->error;
        EXPECT_EQ(r->lines, (std::vector<std::string>{"first", "second"}));
        EXPECT_TRUE(r->error.empty());
        r->state = HTTP_IDLE;
    }
    EXPECT_EQ(server.requests().size(), 4u);
}

TEST(HttpRequestThreads, FailureTextIsPublishedWithTheState) {
    // A port with no listener makes the transfer fail without any server.
    HttpRequest request("127.0.0.1:" + std::to_string(closedLoopbackPort()), "/");
    request.start();
    ASSERT_EQ(waitForResult(request), HTTP_FAILED);
    EXPECT_EQ(request.error, "Could not send request (error 00000007)");
}

TEST(HttpRequestThreads, DeletingARunningRequestLeavesTheWorkerItsData) {
    LoopbackHttpServer server({LoopbackHttpServer::ok("late")}, 100);
    for (int i = 0; i < 3; ++i) {
        // The pointer's scope is one pass of the loop, so the request is deleted right after
        // start, while the server still holds back its reply.
        auto request = std::make_unique<HttpRequest>(server.host(), "/");
        request->addField("n", "v", 1, "");
        request->start();
    }
    // With the requests gone, the server's count is the only sign that the workers finished. The
    // limit of 20 seconds turns a lost worker into a failed check instead of a hang.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (server.served() < 3 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(server.served(), 3);
}

TEST(HttpRequestThreads, RequestStillRunningAtExitIsAbandonedSafely) {
    // The server never answers within the test; the process ends with the
    // worker still inside its transfer, which the exit aborts.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs in a child process, so std::exit leaves the test runner alive. Waiting for
    // the server to see the request proves that the transfer has begun before the exit.
    EXPECT_EXIT(
        {
            LoopbackHttpServer* server = new LoopbackHttpServer({LoopbackHttpServer::ok("never")}, 60000);
            auto* request = new HttpRequest(server->host(), "/");
            request->start();
            while (server->requests().empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}
