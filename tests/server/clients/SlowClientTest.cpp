// Clients that take the server's time: a thousand connections held open
// that send nothing must not stop the uploads of others, and a body sent a
// byte a second is cut off at the read time-out while others are served.
// First: the game's record brings the socket layer's own names, which the
// system's socket headers would otherwise have defined as macros.
#include "support/UploadBurst.h"

#include "server/http/ServerLimits.h"
#include "support/ServerProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace testsupport;

int connectTo(int port) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(s);
        return -1;
    }
    return s;
}

class SlowClients : public testing::Test {
protected:
    void SetUp() override {
        if (!data.whyNot.empty())
            GTEST_SKIP() << data.whyNot;
        // The idle connections are this process's descriptors too.
        rlimit files{};
        getrlimit(RLIMIT_NOFILE, &files);
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
        // The thousand come from one address: its cap is lifted above them.
        server.emplace(data, std::vector<std::string>{"--rate-limit", "0", "--max-connections-per-client", "2000"});
        ASSERT_TRUE(server->started()) << server->output();
    }
    ServerData data;
    std::optional<ServerProcess> server;
};

TEST_F(SlowClients, AThousandIdleConnectionsHeldOpenDoNotStopTheUploads) {
    std::vector<int> idle;
    for (int i = 0; i < 1000; ++i)
        if (const int s = connectTo(server->port); s >= 0)
            idle.push_back(s);
    ASSERT_EQ(idle.size(), 1000u);

    UploadBurst burst(200, 50000000);
    burst.send(server->port, 8);
    EXPECT_EQ(burst.count(200), 200);
    double slowest = 0;
    for (const BurstAnswer& answer : burst.answers)
        slowest = std::max(slowest, answer.seconds);
    // Far below the five seconds an idle connection stays open.
    EXPECT_LT(slowest, 2.0);
    for (int s : idle)
        close(s);
}

TEST_F(SlowClients, ABodySentAByteASecondIsCutOffAtTheReadTimeoutWhileOthersAreServed) {
    UploadBurst one(1, 60000000);
    const std::string& form = one.forms[0];
    const int s = connectTo(server->port);
    ASSERT_GE(s, 0);
    const std::string head = "POST /qzr/highscoreupload.php HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " +
                             uploadContentType(form) + "\r\nContent-Length: " + std::to_string(form.size()) +
                             "\r\n\r\n";
    ASSERT_EQ(send(s, head.data(), head.size(), MSG_NOSIGNAL), static_cast<ssize_t>(head.size()));
    const int limit = ServerLimits{}.readTimeoutSeconds;
    const auto start = std::chrono::steady_clock::now();
    std::string answer;
    bool bClosed = false;
    std::size_t sent = 0;
    bool bOthersServed = false;
    // Bounded: the body would take over a thousand seconds at this pace.
    while (!bClosed && std::chrono::steady_clock::now() - start < std::chrono::seconds(limit + 10)) {
        if (sent < form.size() && send(s, form.data() + sent, 1, MSG_NOSIGNAL) == 1)
            ++sent;
        pollfd p{s, POLLIN, 0};
        if (poll(&p, 1, 1000) > 0) {
            char buffer[1024];
            const ssize_t n = recv(s, buffer, sizeof buffer, 0);
            if (n <= 0)
                bClosed = true;
            else
                answer.append(buffer, static_cast<std::size_t>(n));
        }
        if (!bOthersServed && std::chrono::steady_clock::now() - start > std::chrono::seconds(2)) {
            UploadBurst other(1, 60000001);
            other.send(server->port, 1);
            bOthersServed = other.count(200) == 1;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    close(s);
    EXPECT_TRUE(bClosed) << "still open after " << seconds << " s";
    EXPECT_GE(seconds, limit - 0.5);
    EXPECT_LT(seconds, limit + 3.0);
    EXPECT_LT(sent, form.size() / 10);
    EXPECT_EQ(answer.rfind("HTTP/1.1 408", 0), 0u) << answer;
    EXPECT_NE(server->output().find(" 408 "), std::string::npos) << server->output();
    EXPECT_NE(server->output().find("too-slow"), std::string::npos);
    EXPECT_TRUE(bOthersServed);
}

} // namespace
