/*
 * Runs HttpRequest against a loopback server with canned replies and checks both ends: the raw
 * bytes the server received, and the state, error, lines and response left in the request. A
 * request is built, given its fields, started, and then waited on, because a worker carries out
 * the exchange; results are read after the wait. Later tests cover the lifetime of a request, its
 * timeout, and the loading of the HTTP library, which needs a process of its own.
 */
#include "engine/core/net/HttpRequest.h"
#include "platform/wininet/WinInet.h"
#include "support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Two hyphens longer than the boundary in the header below, because multipart puts "--" in front
// of the boundary wherever it separates parts.
const std::string DELIMITER = "-----------------------------7d33992b80330";  // 29 hyphens
const std::string HEADER_BLOCK = "Accept: */*\r\n"
                                 "Content-Type: multipart/form-data; boundary=---------------------------7d33992b80330\r\n"
                                 "Pragma: no-cache\r\n";

// Built from the byte range and not from a C string, so NUL bytes in a field survive the
// comparison.
std::string bodyOf(const HttpRequest& r) { return std::string(r.body.begin(), r.body.end()); }

// Runs one request against a server that answers with reply; returns the
// raw request the server received.
std::string exchange(HttpRequest& request, LoopbackHttpServer& server) {
    request.start();
    // The wait must come first, as the server's list may still be empty while the worker runs.
    // EXPECT is used because ASSERT can't return from a function with a result.
    EXPECT_NE(waitForResult(request), HTTP_RUNNING);
    auto received = server.requests();
    // With nothing received, the empty string makes the caller's comparison fail instead of
    // indexing an empty list.
    return received.empty() ? std::string() : received[0];
}

}  // namespace

// Without fields the request goes out as GET and has no Content-Length, though it still announces
// the multipart type. The first added field turns it into a POST, as the next test shows.
TEST(HttpRequestWire, GetWithoutFieldsSendsTheMultipartHeaderAndNoBody) {
    LoopbackHttpServer server({LoopbackHttpServer::ok("")});
    HttpRequest request(server.host(), "/qzr/nettest.php");
    std::string raw = exchange(request, server);
    EXPECT_EQ(raw, "GET /qzr/nettest.php HTTP/1.1\r\n"
                   "Host: " + server.host() + "\r\n"
                   "User-Agent: Tovmira\r\n" + HEADER_BLOCK + "\r\n");
    EXPECT_EQ(request.bodyLength, 0);
    EXPECT_EQ(request.state, HTTP_DONE);
}

TEST(HttpRequestWire, OneFieldPostIsTheFormByteForByte) {
    LoopbackHttpServer server({LoopbackHttpServer::ok("ok")});
    HttpRequest request(server.host(), "/qzr/crashreport.php");
    ASSERT_TRUE(request.addField("gameName", "X", 1, ""));
    std::string raw = exchange(request, server);

    // The body opens with a line break before the first delimiter, and Content-Length counts it.
    // Here that is 2 + 42 + 2 for the opening, 51 for the disposition line with its blank line, 1
    // for the X and 48 for the closing, 146 bytes in all.
    const std::string body = "\r\n" + DELIMITER + "\r\n"
                             "Content-Disposition: form-data; name=\"gameName\"\r\n\r\n"
                             "X"
                             "\r\n" + DELIMITER + "--\r\n";
    EXPECT_EQ(bodyOf(request), body);
    EXPECT_EQ(request.bodyLength, static_cast<int>(body.size()));
    EXPECT_EQ(raw, "POST /qzr/crashreport.php HTTP/1.1\r\n"
                   "Host: " + server.host() + "\r\n"
                   "User-Agent: Tovmira\r\n" + HEADER_BLOCK +
                   "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
}

TEST(HttpRequestWire, FileFieldCarriesBaseNameTypeLineAndNulBytes) {
    LoopbackHttpServer server({LoopbackHttpServer::ok("ok")});
    HttpRequest request(server.host(), "/qzr/highscoreupload.php");
    // Three of the six bytes are NUL, so the length passed to addField has to decide the size, not
    // a terminator.
    const char data[] = {'a', 0, 'b', 0, 0, 'c'};
    ASSERT_TRUE(request.addField("HSTfile", data, 6, "/home/player/.local/share/Tovmira.hst"));
    // A file name adds the filename part and the type line, and its folders are dropped at a slash
    // as well as at a backslash.
    ASSERT_TRUE(request.addField("crashLog", "L", 1, "C:\\Data\\crash.Tovmira.log"));
    std::string raw = exchange(request, server);

    const std::string body = "\r\n" + DELIMITER + "\r\n"
                             "Content-Disposition: form-data; name=\"HSTfile\"; filename=\"Tovmira.hst\"\r\n"
                             "Content-Type: application/octet-stream\r\n\r\n" +
                             std::string(data, 6) +
                             "\r\n" + DELIMITER + "\r\n"
                             "Content-Disposition: form-data; name=\"crashLog\"; filename=\"crash.Tovmira.log\"\r\n"
                             "Content-Type: application/octet-stream\r\n\r\n"
                             "L"
                             "\r\n" + DELIMITER + "--\r\n";
    EXPECT_EQ(bodyOf(request), body);
    // Guards the subtraction below: with a shorter request the unsigned difference would wrap and
    // substr would throw.
    ASSERT_GE(raw.size(), body.size());
    EXPECT_EQ(raw.substr(raw.size() - body.size()), body);
}

// A quote would end the quoted name early, and a CR or LF would break the header line, so addField
// turns them down in the field name and in the file name alike.
TEST(HttpRequestForm, NamesThatWouldBreakTheFormAreRefused) {
    struct Case {
        const char* name;
        const char* fileName;
    } cases[] = {
        {"a\"b", ""}, {"a\rb", ""}, {"a\nb", ""}, {"f", "x\".txt"}, {"f", "x\r.txt"}, {"f", "x\n.txt"},
    };
    for (const Case& c : cases) {
        HttpRequest request("127.0.0.1", "/");
        EXPECT_FALSE(request.addField(c.name, "d", 1, c.fileName)) << c.name << " / " << c.fileName;
        // A refused field must leave nothing behind, not even an opening delimiter.
        EXPECT_EQ(request.bodyLength, 0);
    }
    HttpRequest request("127.0.0.1", "/");
    // A negative length and a null pointer with a positive length are refused, but null with
    // length 0 is a valid empty field.
    EXPECT_FALSE(request.addField("n", "d", -1, ""));
    EXPECT_FALSE(request.addField("n", nullptr, 3, ""));
    EXPECT_TRUE(request.addField("empty", nullptr, 0, ""));
}

TEST(HttpRequestReply, OutcomesByReply) {
    // 70000 is over the cap of 65536 bytes, while the next string fills it exactly and must still
    // be accepted.
    const std::string big(70000, 'z');
    const std::string exact(HttpRequest::MAX_REPLY, 'y');
    // A blank line inside a reply is kept as an empty entry, but a final line break adds none:
    // "a\n" gives one line. A failed reply leaves no lines, even when part of its body arrived, as
    // in the cut case that keeps "hello" in the response.
    struct Case {
        const char* what;
        std::string reply;
        int state;
        std::string error;
        std::vector<std::string> lines;
        std::string response;
    } cases[] = {
        {"three lines", LoopbackHttpServer::ok("a\r\n\r\nb"), HTTP_DONE, "", {"a", "", "b"}, "a\r\n\r\nb"},
        {"one line", LoopbackHttpServer::ok("a\n"), HTTP_DONE, "", {"a"}, "a\n"},
        {"empty 2xx", "HTTP/1.1 204 No Content\r\n\r\n", HTTP_DONE, "", {}, ""},
        {"404", "HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nnop", HTTP_FAILED,
         "Failed with HTTP status code 404", {}, ""},
        {"redirect is an answer", "HTTP/1.1 302 Found\r\nLocation: /x\r\nContent-Length: 0\r\n\r\n", HTTP_FAILED,
         "Failed with HTTP status code 302", {}, ""},
        {"cut mid-body", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nhello", HTTP_FAILED,
         "Failed with HTTP status code 200", {}, "hello"},
        // The client refuses a status line without a number before any status exists.
        {"status that does not parse", "HTTP/1.1 abc OK\r\nContent-Length: 0\r\n\r\n", HTTP_FAILED,
         "Could not send request (error 00000001)", {}, ""},
        {"reply at the cap", LoopbackHttpServer::ok(exact), HTTP_DONE, "", {exact}, exact},
        {"reply over the cap", LoopbackHttpServer::ok(big), HTTP_FAILED, "Reply too long (more than 65536 bytes)",
         {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoopbackHttpServer server({c.reply});
        HttpRequest request(server.host(), "/t");
        request.start();
        // ASSERT leaves the whole test at the first wrong state, so later rows don't run; the
        // trace above names the row that failed.
        ASSERT_EQ(waitForResult(request), c.state);
        EXPECT_EQ(request.error, c.error);
        EXPECT_EQ(request.lines, c.lines);
        // For a failed row with no expected response the response goes unchecked, so such a row
        // says nothing about what the request keeps.
        if (c.state == HTTP_DONE || !c.response.empty()) {
            EXPECT_EQ(request.response, c.response);
        }
    }
}

TEST(HttpRequestReply, ClosedPortFailsToSend) {
    HttpRequest request("127.0.0.1:" + std::to_string(closedLoopbackPort()), "/");
    request.start();
    ASSERT_EQ(waitForResult(request), HTTP_FAILED);
    // The number is curl's result code in hexadecimal; 7 means that no connection could be made.
    EXPECT_EQ(request.error, "Could not send request (error 00000007)");
    EXPECT_TRUE(request.lines.empty());
}

TEST(HttpRequestReply, HttpsSchemeSpeaksTlsAndFailsAgainstPlainServer) {
    LoopbackHttpServer server({LoopbackHttpServer::ok("plain")});
    HttpRequest request("https://" + server.host(), "/");
    request.start();
    ASSERT_EQ(waitForResult(request), HTTP_FAILED);
    // Searching backwards from position 0 tests for a prefix. The code after it is left open,
    // since it depends on how the TLS handshake fails.
    EXPECT_EQ(request.error.rfind("Could not send request (error ", 0), 0u) << request.error;
    EXPECT_TRUE(request.response.empty());
}

// The state must already be running when start returns, or an owner polling it could take the
// request for an idle one. A second start is ignored while the first runs and also after it has
// finished, even with the state set back to idle: the server sees one request, so a new exchange
// needs a new object.
TEST(HttpRequestLifecycle, StartMarksRunningBeforeTheWorkerAndRunsOnce) {
    LoopbackHttpServer server({LoopbackHttpServer::ok("one")}, 100);
    HttpRequest request(server.host(), "/");
    EXPECT_EQ(request.state, HTTP_IDLE);
    request.start();
    EXPECT_EQ(request.state, HTTP_RUNNING);
    request.start();
    ASSERT_EQ(waitForResult(request), HTTP_DONE);
    EXPECT_EQ(request.response, "one");
    request.state = HTTP_IDLE;  // the owner took the result
    request.start();
    EXPECT_EQ(request.state, HTTP_IDLE);
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST(HttpRequestLifecycle, OwnerMayDeleteARunningRequest) {
    LoopbackHttpServer server({LoopbackHttpServer::ok("late reply")}, 200);
    auto request = std::make_unique<HttpRequest>(server.host(), "/");
    request->addField("gameName", "Tovmira", 7, "");
    request->start();
    // Deletes the request while the server is still holding back its reply, so the worker must not
    // touch the object from here on.
    request.reset();
    // The worker still finishes its exchange into the block it shares.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The limit of ten seconds keeps a worker that never finishes from hanging the test run.
    while (server.served() == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(server.served(), 1);
    // The server may count the exchange before the worker has handled the reply, so this gives the
    // worker time to finish while the test still runs.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

TEST(HttpRequestLifecycle, SilentServerHitsTheTransferTimeout) {
    double saved = HttpRequest::transferTimeout;
    HttpRequest::transferTimeout = 0.3;
    LoopbackHttpServer server({LoopbackHttpServer::ok("too late")}, 5000);
    HttpRequest request(server.host(), "/");
    request.start();
    // The limit is shared by all requests, so it is put back at once. The test therefore also
    // relies on start taking the value itself, not the worker reading it later.
    HttpRequest::transferTimeout = saved;
    ASSERT_EQ(waitForResult(request, 10.0), HTTP_FAILED);
    // Hexadecimal 1c is 28, curl's code for a timeout. The limit of 0.3 seconds ends the transfer
    // well before the server's delay and the ten-second wait are over.
    EXPECT_EQ(request.error, "Could not send request (error 0000001c)");
}

// The HTTP library and its TLS stack cost start-up time and memory in every
// run; they are loaded with the first request only.
TEST(HttpRequestLibrary, IsLoadedWithTheFirstRequestAndNotBefore) {
    // In a fresh copy of the program, whatever ran before in this one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs in a child process, so its findings come back through the exit code and the
    // text on stderr, which must match the pattern. Exit code 0 requires HTTP_DONE, which is the 3
    // in that pattern.
    EXPECT_EXIT(
        {
            if (httpLibraryLoaded()) {
                std::fprintf(stderr, "mapped before any request\n");
                std::exit(1);
            }
            LoopbackHttpServer server({LoopbackHttpServer::ok("late")});
            HttpRequest request(server.host(), "/");
            request.start();
            const int result = waitForResult(request);
            const std::string line = request.lines.empty() ? "" : request.lines[0];
            std::fprintf(stderr, "result %d line %s mapped %d\n", result, line.c_str(), httpLibraryLoaded() ? 1 : 0);
            std::exit(result == HTTP_DONE && line == "late" && httpLibraryLoaded() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "result 3 line late mapped 1");
}

// Without the library a request fails before anything is sent, with a text
// that tells the player which package the on-line features need; the next
// request looks for the library again, so installing it is enough.
TEST(HttpRequestLibrary, MissingLibraryIsNamedAndLookedForAgainAtTheNextRequest) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Changing the library file affects the whole process, so the child keeps it away from other
    // tests. The same server stands ready for both requests; a count of 1 shows that the failed
    // one never reached it.
    EXPECT_EXIT(
        {
            LoopbackHttpServer server({LoopbackHttpServer::ok("late")});
            wininet::setCurlLibraryFile("libcurl-not-installed.so.4");
            HttpRequest missing(server.host(), "/");
            missing.start();
            const int first = waitForResult(missing);
            wininet::setCurlLibraryFile("libcurl.so.4");
            HttpRequest installed(server.host(), "/");
            installed.start();
            const int second = waitForResult(installed);
            const std::string line = installed.lines.empty() ? "" : installed.lines[0];
            const std::size_t received = server.requests().size();
            std::fprintf(stderr, "first %d [%s]; second %d %s; received %zu\n", first, missing.error.c_str(), second,
                         line.c_str(), received);
            std::exit(first == HTTP_FAILED && second == HTTP_DONE && received == 1 ? 0 : 1);
        },
        testing::ExitedWithCode(0),
        "first 2 \\[The on-line features need the libcurl4 package\\.\\]; second 3 late; received 1");
}
