// Clients that attack the server from a second loopback address
// (127.0.2.2): slow heads from many connections, huge heads, bodies past
// their cap whatever their framing, framing that reads two ways, more
// connections than one address may hold; and the keep-alive a browser
// relies on. Each case bounds its connections, bytes and time, and while or
// after it runs a request of the test's own from 127.0.0.1 is answered.
// First: the game's record brings the socket layer's own names, which the
// system's socket headers would otherwise have defined as macros.
#include "support/UploadBurst.h"

#include "server/http/ServerLimits.h"
#include "support/ServerProcess.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fstream>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace testsupport;
using Clock = std::chrono::steady_clock;

constexpr char ATTACKER[] = "127.0.2.2";
constexpr char OWN[] = "127.0.0.1";
// The fixture's cap per client, above the slow-head case's connections.
constexpr int PER_CLIENT = 400;

// Binds the source address before connecting, so the server sees that peer. The local port stays 0
// and the kernel picks one. The caller owns the descriptor returned; on failure the socket is
// closed here and -1 comes back.
int connectFrom(const char* source, int port) {
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, source, &local.sin_addr);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(s);
        return -1;
    }
    return s;
}

// Sends bytes (as far as the server takes them) and reads until the
// server closes or limit passes. bClosed: the server closed.
struct Exchange {
    // Every byte received, so it may hold several answers one after another.
    std::string answer;
    bool bClosed = false;
    // Bytes the kernel took from send, which can run ahead of what the server has read.
    std::size_t sent = 0;
    double seconds = 0;
};

// Sends and reads in one loop, because a server may answer and close before the request is all
// sent. The caller keeps ownership of s. Running out of time is no error: the result then has
// bClosed false and whatever arrived so far.
Exchange exchange(int s, const std::string& bytes, std::chrono::milliseconds limit) {
    Exchange result;
    const auto start = Clock::now();
    while (Clock::now() - start < limit) {
        // POLLOUT is asked for only while bytes remain; an idle socket is nearly always writable,
        // and poll would otherwise return at once and spin until the limit.
        pollfd p{s, static_cast<short>(POLLIN | (result.sent < bytes.size() ? POLLOUT : 0)), 0};
        // The 50 ms wait brings the loop back to its time check, so a silent server overruns the
        // limit by little more than that.
        if (poll(&p, 1, 50) <= 0)
            continue;
        if ((p.revents & POLLOUT) != 0) {
            // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
            // that would end the whole test process.
            const ssize_t n = send(s, bytes.data() + result.sent, std::min<std::size_t>(65536, bytes.size() - result.sent),
                                   MSG_NOSIGNAL | MSG_DONTWAIT);
            // A failed send does not end the exchange: the refusal may still be waiting to be
            // read, and recv below decides when the connection is over.
            if (n > 0)
                result.sent += static_cast<std::size_t>(n);
        }
        // poll reports POLLHUP and POLLERR unasked. Reading on them too collects what is still
        // buffered before the end is seen.
        if ((p.revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            char buffer[4096];
            const ssize_t n = recv(s, buffer, sizeof buffer, MSG_DONTWAIT);
            // A reset counts as closed just as an orderly end does.
            if (n <= 0) {
                result.bClosed = true;
                break;
            }
            result.answer.append(buffer, static_cast<std::size_t>(n));
        }
    }
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return result;
}

// One request on a connection of its own. When the connection fails, the empty result has no
// status line and bClosed false, so a case that checks either one fails.
Exchange exchangeOnce(int port, const std::string& bytes,
                      std::chrono::milliseconds limit = std::chrono::milliseconds(3000)) {
    const int s = connectFrom(ATTACKER, port);
    if (s < 0)
        return {};
    Exchange result = exchange(s, bytes, limit);
    close(s);
    return result;
}

// Case-sensitive, and overlapping matches count, as the search resumes one character after each
// hit.
int countOf(const std::string& text, const std::string& what) {
    int count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// Resident memory as Linux reports it in /proc; stol skips the blanks after the colon and stops
// before the unit.
long rssKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    // The process is gone or its status has no such line.
    return -1;
}

// framing holds whole header lines, each with its own CRLF; the last CRLF here is the blank line
// that ends the head. An empty framing gives an upload that declares no length at all.
std::string uploadHead(const std::string& framing, const std::string& form) {
    return "POST /qzr/highscoreupload.php HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + uploadContentType(form) +
           "\r\n" + framing + "\r\n";
}

// Every test gets a fresh fixture and with it a server of its own, so connections and log lines of
// one case cannot count in another.
class Attacks : public testing::Test {
protected:
    void SetUp() override {
        if (!data.whyNot.empty())
            GTEST_SKIP() << data.whyNot;
        // The cap case holds 450 sockets in this process; raising the soft limit to the hard one
        // needs no privilege.
        rlimit files{};
        getrlimit(RLIMIT_NOFILE, &files);
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
        // Only the bind matters here. A refused connection to port 1 still shows that the source
        // address exists, while EADDRNOTAVAIL means it does not.
        const int probe = connectFrom(ATTACKER, 1);
        if (probe < 0 && errno == EADDRNOTAVAIL)
            GTEST_SKIP() << "no second loopback address " << ATTACKER;
        if (probe >= 0)
            close(probe);
        server.emplace(data, std::vector<std::string>{"--rate-limit", "0", "--max-connections-per-client",
                                                      std::to_string(PER_CLIENT)});
        ASSERT_TRUE(server->started()) << server->output();
    }

    // The test's own request from 127.0.0.1: answered 200 within a second.
    void expectOwnAnswered(const char* when) {
        const int s = connectFrom(OWN, server->port);
        ASSERT_GE(s, 0);
        // Asking for the close ends the exchange with the answer; on a kept connection it would
        // wait out the whole second.
        const Exchange own =
            exchange(s, "GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n", std::chrono::seconds(1));
        close(s);
        EXPECT_EQ(own.answer.rfind("HTTP/1.1 200", 0), 0u) << when << ": " << own.answer;
    }

    ServerData data;
    // Empty until SetUp has passed its skip checks. Declared after data, it is destroyed first, so
    // the server goes before the data it was started with.
    std::optional<ServerProcess> server;
};

// Heads and bodies that must be refused at once with their status, and
// the connection closed: framing that reads two ways, sizes past limits.
struct Refusal {
    const char* name;
    // Called once per case inside the loop, so only one of the large requests is in memory at a
    // time.
    std::function<std::string(const std::string& form)> request;
    const char* status;
    // When set: the body is far larger than the sockets' buffers, and the
    // server must close before this much of it is sent.
    std::size_t sentMax = 0;
};

TEST_F(Attacks, RequestsThatBreakTheRulesAreRefusedAtOnceAndClosed) {
    UploadBurst one(1, 70000000);
    const std::string& form = one.forms[0];
    // The form's true length, so a case that adds to this line differs from a valid upload by that
    // addition alone.
    const std::string cl = "Content-Length: " + std::to_string(form.size()) + "\r\n";
    const std::string chunked = "Transfer-Encoding: chunked\r\n";
    // Rounds up to whole chunks of 1024 bytes, 400 in hex: 250000 gives 245 chunks, 250880 bytes
    // of data, then the zero chunk that ends the body.
    auto chunkedBody = [](std::size_t bytes) {
        std::string body;
        const std::string piece(1024, 'x');
        for (std::size_t sent = 0; sent < bytes; sent += piece.size())
            body += "400\r\n" + piece + "\r\n";
        return body + "0\r\n\r\n";
    };
    const Refusal cases[] = {
        {"a request line of 20 KB", [](const std::string&) {
             return "GET /" + std::string(20000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n";
         }, "414"},
        {"a header block of 1.3 MB", [](const std::string&) {
             std::string head = "GET /healthz HTTP/1.1\r\nHost: x\r\n";
             for (int i = 0; i < 100000; ++i)
                 head += "X-Line-" + std::to_string(i) + ": 1\r\n";
             return head + "\r\n";
         }, "431"},
        {"two hundred short header lines", [](const std::string&) {
             // About 1.5 KB in all, so the number of lines is what gets refused here, not their
             // size.
             std::string head = "GET /healthz HTTP/1.1\r\nHost: x\r\n";
             for (int i = 0; i < 200; ++i)
                 head += "A: " + std::to_string(i) + "\r\n";
             return head + "\r\n";
         }, "431"},
        {"a chunked upload of 250 KB past its cap", [&](const std::string& f) {
             return uploadHead(chunked, f) + chunkedBody(250000);
         }, "413"},
        {"a chunked upload of 40 MB", [&](const std::string& f) {
             // The limit is 20 MB of a request of about 42 MB with its chunk framing; a server
             // that read the body to its end before answering would go past it.
             return uploadHead(chunked, f) + chunkedBody(40 << 20);
         }, "413", 20 << 20},
        {"a declared upload past its cap", [&](const std::string& f) {
             return uploadHead("Content-Length: 250000\r\n", f) + std::string(250000, 'x');
         }, "413"},
        {"Content-Length: +N", [&](const std::string& f) {
             // The number itself is right and only the sign is wrong: the header allows digits
             // alone, though many number parsers take a plus.
             return uploadHead("Content-Length: +" + std::to_string(f.size()) + "\r\n", f) + f;
         }, "400"},
        {"two Content-Lengths that differ", [&](const std::string& f) {
             // A reader that believed the 5 would take the rest of the form for the next request
             // on the connection.
             return uploadHead(cl + "Content-Length: 5\r\n", f) + f;
         }, "400"},
        {"Transfer-Encoding: chunked, identity", [&](const std::string& f) {
             // chunked has to be the last coding; with another after it the end of the body cannot
             // be told from the chunks.
             return uploadHead("Transfer-Encoding: chunked, identity\r\n", f) + f;
         }, "400"},
        {"two Transfer-Encoding headers", [&](const std::string& f) {
             // The two headers agree with each other and the body is well formed, but the
             // repetition alone must be refused.
             return uploadHead(chunked + chunked, f) + chunkedBody(1024);
         }, "400"},
        {"Transfer-Encoding : chunked", [&](const std::string& f) {
             // The blank before the colon is the point: one parser may trim it and see chunked,
             // another may not know the header.
             return uploadHead("Transfer-Encoding : chunked\r\n", f) + chunkedBody(1024);
         }, "400"},
        {"an unknown transfer coding", [&](const std::string& f) {
             // 501 and not 400, as the header is well formed and names a coding the server does
             // not offer.
             return uploadHead("Transfer-Encoding: gzip\r\n", f) + f;
         }, "501"},
        {"Content-Length and Transfer-Encoding both", [&](const std::string& f) {
             // The two headers end the body at different places, so neither may be preferred.
             return uploadHead(cl + chunked, f) + chunkedBody(1024);
         }, "400"},
        {"an upload with no length", [&](const std::string& f) { return uploadHead("", f) + f; }, "400"},
        {"a body to a page", [](const std::string&) {
             return std::string("GET / HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\n\r\n0123456789");
         }, "413"},
    };
    for (const Refusal& c : cases) {
        const std::string request = c.request(form);
        const Exchange got = exchangeOnce(server->port, request);
        EXPECT_EQ(got.answer.rfind(std::string("HTTP/1.1 ") + c.status, 0), 0u) << c.name << ": " << got.answer;
        EXPECT_TRUE(got.bClosed) << c.name << ": still open";
        // Below the three seconds exchangeOnce waits, so a connection left to time out cannot
        // pass.
        EXPECT_LT(got.seconds, 2.0) << c.name;
        // Exactly one: a second would mean that two layers of the server each added the header.
        EXPECT_EQ(countOf(got.answer, "Connection: close"), 1) << c.name << ": " << got.answer;
        if (c.sentMax > 0) {
            EXPECT_LT(got.sent, c.sentMax) << c.name << ": read to its end";
        }
    }
    expectOwnAnswered("after the refusals");
    EXPECT_EQ(server->output().find("HSTfile"), std::string::npos);
}

// Covers the close decided by the server, the one asked for by the client, and both at once, where
// the header could easily appear twice.
TEST_F(Attacks, EveryRefusalCarriesOneConnectionClose) {
    const char* requests[] = {
        "GET /nothing-here HTTP/1.1\r\nHost: x\r\n\r\n",                      // 404
        "POST /healthz HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n",     // 405
        "GET /healthz HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",      // asked by the client
        "GET /nothing-here HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", // both
    };
    for (const char* request : requests) {
        const Exchange got = exchangeOnce(server->port, request);
        EXPECT_EQ(countOf(got.answer, "Connection: close"), 1) << got.answer;
        EXPECT_TRUE(got.bClosed) << request;
    }
}

TEST_F(Attacks, FortyHugeHeadsAtOnceKeepTheServerSmall) {
    // Taken before any connection is open, as the base the growth is measured from.
    const long before = rssKilobytes(server->pid());
    std::string head = "GET /healthz HTTP/1.1\r\nHost: x\r\n";
    for (int i = 0; i < 100000; ++i)
        head += "X-Line-" + std::to_string(i) + ": 1\r\n";
    std::vector<int> sockets;
    for (int i = 0; i < 40; ++i)
        if (const int s = connectFrom(ATTACKER, server->port); s >= 0)
            sockets.push_back(s);
    ASSERT_EQ(sockets.size(), 40u);
    std::vector<std::size_t> sent(sockets.size(), 0);
    long peak = before;
    const auto start = Clock::now();
    while (Clock::now() - start < std::chrono::seconds(3)) {
        // At most 8 KB to each socket per pass, so all forty heads grow side by side. Failed sends
        // are ignored, since the server may already have refused and closed.
        for (std::size_t i = 0; i < sockets.size(); ++i)
            if (sent[i] < head.size()) {
                const ssize_t n = send(sockets[i], head.data() + sent[i], std::min<std::size_t>(8192, head.size() - sent[i]),
                                       MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n > 0)
                    sent[i] += static_cast<std::size_t>(n);
            }
        // Sampled while sending, because memory freed after a refusal would no longer show at the
        // end. A failed reading of -1 cannot raise the peak.
        peak = std::max(peak, rssKilobytes(server->pid()));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Before the sockets are closed, so that the forty are still held on this side.
    expectOwnAnswered("under forty huge heads");
    for (int s : sockets)
        close(s);
    std::printf("server RSS: %ld KB before, %ld KB at most under forty 1.3 MB heads\n", before, peak);
    // 65536 KB over forty connections is about 1.6 MB each.
    EXPECT_LT(peak - before, 64 * 1024) << "grew by " << (peak - before) << " KB";
}

TEST_F(Attacks, SlowHeadsFromManyConnectionsAreClosedAtTheHeadDeadlineWhileOthersAreServed) {
    // 300 connections, each a header byte a second, which once kept a
    // thread each and had no deadline for the head as a whole.
    std::vector<int> slow;
    for (int i = 0; i < 300; ++i)
        if (const int s = connectFrom(ATTACKER, server->port); s >= 0)
            slow.push_back(s);
    ASSERT_EQ(slow.size(), 300u);
    // There is no blank line, so the head never completes. At a byte a second its 148 bytes
    // outlast many a deadline, and a steady trickle must not renew the time allowed.
    const std::string head = "GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: " + std::string(100, 'a');
    const int deadline = ServerLimits{}.readTimeoutSeconds;
    std::vector<bool> closed(slow.size(), false);
    std::vector<std::string> answers(slow.size());
    std::size_t at = 0;
    int openCount = static_cast<int>(slow.size());
    bool bOwnChecked = false;
    const auto start = Clock::now();
    // Five seconds past the deadline bound the test if the server never closes.
    while (openCount > 0 && Clock::now() - start < std::chrono::seconds(deadline + 5)) {
        for (std::size_t i = 0; i < slow.size(); ++i) {
            if (closed[i])
                continue;
            // at is shared, so each pass sends the same byte of the head on every connection still
            // open.
            if (at < head.size())
                send(slow[i], head.data() + at, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            char buffer[512];
            // Never waits: a negative result mostly means nothing to read yet, so only 0 counts as
            // closed.
            const ssize_t n = recv(slow[i], buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0)
                answers[i].append(buffer, static_cast<std::size_t>(n));
            else if (n == 0) {
                closed[i] = true;
                --openCount;
            }
        }
        ++at;
        // Once, three seconds in, when the slow connections have piled up but should not yet have
        // been cut off.
        if (!bOwnChecked && Clock::now() - start > std::chrono::seconds(3)) {
            expectOwnAnswered("among the slow heads");
            bOwnChecked = true;
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (int s : slow)
        close(s);
    EXPECT_EQ(openCount, 0) << "still open after " << seconds << " s";
    // The lower bound rules out a server that drops the connections early; the second of slack
    // matches the pace of the loop.
    EXPECT_GE(seconds, deadline - 1.0);
    EXPECT_EQ(answers[0].rfind("HTTP/1.1 408", 0), 0u) << answers[0];
    // Also fails when every slow connection was gone before three seconds had passed.
    EXPECT_TRUE(bOwnChecked);
}

TEST_F(Attacks, ConnectionsPastTheCapPerClientAreClosedAtOnce) {
    std::vector<int> held;
    for (int i = 0; i < PER_CLIENT + 50; ++i)
        if (const int s = connectFrom(ATTACKER, server->port); s >= 0)
            held.push_back(s);
    // All 450 connect, even those past the cap, since the kernel completes the handshake before
    // the server accepts and decides.
    ASSERT_EQ(held.size(), static_cast<std::size_t>(PER_CLIENT + 50));
    // Gives the server time to accept them all and turn away the surplus.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    int closedAtOnce = 0;
    for (int s : held) {
        char buffer[256];
        pollfd p{s, POLLIN, 0};
        // A held connection has sent nothing, so it has nothing to read and poll with no wait
        // returns 0.
        if (poll(&p, 1, 0) > 0 && recv(s, buffer, sizeof buffer, MSG_DONTWAIT) >= 0)
            ++closedAtOnce; // its 503, or its end
    }
    // Exact on purpose: fewer means the cap leaks, more means connections within it were dropped.
    EXPECT_EQ(closedAtOnce, 50);
    // The 400 are still open here, so this shows that the cap counts per address and not in total.
    expectOwnAnswered("while one address holds its cap");
    for (int s : held)
        close(s);
    EXPECT_NE(server->output().find("too-many-connections"), std::string::npos);
}

TEST_F(Attacks, AKeptConnectionAnswersPipelinedRequestsInOrderAndClosesWhenIdle) {
    // Sent together without waiting for answers, so the server must find where each request ends
    // and keep the rest for the next.
    const std::string three = "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n"
                              "GET /static/site.css HTTP/1.1\r\nHost: x\r\n\r\n"
                              "HEAD /healthz HTTP/1.1\r\nHost: x\r\n\r\n";
    const int idle = ServerLimits{}.idleSeconds;
    // The limit goes three seconds past the idle time, so the end seen is the server's close and
    // not the test's own limit.
    const Exchange got = exchangeOnce(server->port, three, std::chrono::seconds(idle + 3));
    EXPECT_TRUE(got.bClosed) << "open after the idle time-out";
    // Shows the connection was kept after the third answer; the clock starts before the requests
    // are sent, hence the slack.
    EXPECT_GE(got.seconds, idle - 0.5);
    EXPECT_EQ(countOf(got.answer, "HTTP/1.1 200"), 3) << got.answer;
    // The content types mark the order: plain text for the first, a style sheet for the second,
    // plain text again for HEAD. Were the style sheet missing, second would be npos and the later
    // comparison would fail.
    const std::size_t first = got.answer.find("text/plain");
    const std::size_t second = got.answer.find("text/css");
    const std::size_t third = got.answer.rfind("text/plain");
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    // The close on idleness comes unannounced, as none of the three answers knew it would be the
    // last.
    EXPECT_EQ(got.answer.find("Connection: close"), std::string::npos) << got.answer;
    // The last answer must stop at the blank line after its headers; a body there would be read by
    // a client as the start of another answer.
    EXPECT_EQ(got.answer.substr(got.answer.size() - 4), "\r\n\r\n") << "the HEAD answer carries no body";
}

} // namespace
