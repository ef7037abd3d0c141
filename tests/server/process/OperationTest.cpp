// The server as an operator runs it: stopped with SIGTERM mid-request,
// killed during a burst of uploads and started again, refusing root, its
// limits, its pages, HTTPS and its metrics.
#include "server/pages/HelpPages.h"
#include "server/process/ServerFixture.h"
#include "server/http/ServerLimits.h"
#include "support/CapturedRun.h"

#include <arpa/inet.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <atomic>
#include <ctime>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>

namespace {

using servertest::Answer;
using servertest::ServerFixture;
using servertest::StoreReader;
using testsupport::GameRecord;

// Runs the server as its own process and checks it from outside, by signals, sockets, HTTP and TLS
// clients, its log and its database. Most tests call start() with the options they need and then
// use host() or server; a second start() serves the same data folder again, which the kill test
// relies on. RawConnection and TlsConnection give control over when bytes are sent and how long a
// connection stays open, which the ordinary clients hide. Tests that need an outside program or a
// certain user skip where it is not there.
class Operation : public ServerFixture {};

// A loopback TCP connection of the test's own, for requests sent slowly.
class RawConnection {
public:
    explicit RawConnection(int port) {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bConnected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        timeval wait{20, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    }
    ~RawConnection() { close(fd); }
    // MSG_NOSIGNAL turns a write to a closed connection into an error the assertion reports, where
    // SIGPIPE would end the whole test program. A failed ASSERT leaves this method only; the
    // calling test goes on.
    void send(const std::string& bytes) { ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size())); }
    // Reads until the server closes, an error comes or the timeout passes, and gives back what has
    // arrived by then. It does not look for the end of an HTTP answer, so requests that expect a
    // normal one send Connection: close.
    std::string receiveAll() {
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;)
            text.append(buffer, std::size_t(n));
        return text;
    }
    int fd = -1;
    bool bConnected = false;
};

// Builds the upload form by hand, so that a test can cut it or send it in chunks. Lines end in
// CRLF, and the closing boundary carries two more dashes. The record goes in as it is, so the
// boundary must not occur in it.
std::string formBody(const std::string& boundary, const std::string& record) {
    return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"HSTfile\"; filename=\"Tovmira.hst\"\r\n"
                             "Content-Type: application/octet-stream\r\n\r\n" +
           record + "\r\n--" + boundary + "--\r\n";
}

// A record with a single row. A test that gives each record its own install number can find that
// upload again in the database.
std::string record(std::uint32_t install, int score) {
    GameRecord r(install, "GB");
    r.enter("Burst", score, 10, 0);
    return r.bytes();
}

} // namespace

TEST_F(Operation, SigtermAnswersTheRequestInHandAndEndsWithStatusZero) {
    start();
    const std::string boundary = "tovmiraBoundary";
    const std::string body = formBody(boundary, record(77, 123456));
    // A whole answer first, so that the server's workers are taking
    // connections before the one the signal must wait for is begun (a slow
    // start, as under a sanitiser, would otherwise leave it in the backlog).
    {
        RawConnection ready(server->port);
        ASSERT_TRUE(ready.bConnected);
        ready.send("GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
        ASSERT_EQ(ready.receiveAll().rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    }
    RawConnection connection(server->port);
    ASSERT_TRUE(connection.bConnected);
    // The declared length is that of the whole body, but only 100 bytes of it follow, so the
    // server has to wait for the rest. The cut falls inside the part's Content-Type line, which
    // starts after 91 bytes, so nothing of the record has been sent yet.
    connection.send("POST /qzr/highscoreupload.php HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                    "Content-Type: multipart/form-data; boundary=" + boundary +
                    "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body.substr(0, 100));
    // Time for a worker to take up the request before the signal; the second pause lets the server
    // act on the signal while the request is still incomplete.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(server->pid(), SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The rest of the body arrives after SIGTERM, so a 200 with the new score shows that the
    // server finished the open request before it ended.
    connection.send(body.substr(100));
    const std::string reply = connection.receiveAll();
    EXPECT_EQ(reply.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << reply;
    EXPECT_NE(reply.find("New scores: 1\n"), std::string::npos) << reply;
    EXPECT_EQ(server->terminate(), 0) << server->output();
    EXPECT_NE(server->output().find("stopping on TERM"), std::string::npos) << server->output();
}

TEST_F(Operation, EveryUploadAnswered200SurvivesAKillAndIsKeptOnce) {
    // All 300 uploads come from one address, so a limit per minute would turn most of them away; 0
    // lifts it.
    start({"--rate-limit", "0"});
    constexpr int UPLOADS = 300;
    std::vector<std::unique_ptr<HttpRequest>> requests;
    for (int i = 0; i < UPLOADS; ++i) {
        // Install number and score both follow i, so upload 7 is install 100007 with 20007 points.
        // No two uploads share a row, and each can be looked up by its number.
        const std::string bytes = record(std::uint32_t(100000 + i), 20000 + i);
        requests.push_back(std::make_unique<HttpRequest>(host(), "/qzr/highscoreupload.php"));
        requests.back()->addField("HSTfile", bytes.data(), int(bytes.size()), "Tovmira.hst");
    }
    // Started only when all are built, so that the uploads overlap and the kill falls among
    // requests still under way.
    for (auto& request : requests)
        request->start();
    // Killed once a part of the burst has been answered.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Polls every millisecond until 100 of the 300 are done. The deadline only ends the wait; the
    // count asserted after the kill decides whether enough were answered.
    for (;;) {
        int answered = 0;
        for (auto& request : requests)
            answered += request->state.load() == HTTP_DONE ? 1 : 0;
        if (answered >= UPLOADS / 3 || std::chrono::steady_clock::now() > until)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Killed outright, with no chance to finish or flush, so only what was already stored when a
    // 200 went out can be found later.
    server->kill9();
    std::vector<int> acknowledged;
    for (int i = 0; i < UPLOADS; ++i) {
        // Every request must have ended, done or failed, before its lines are read, since its own
        // work may still be running until then.
        ASSERT_NE(waitForResult(*requests[std::size_t(i)], 60), HTTP_RUNNING);
        // Only an upload answered with 200 counts as promised. A failed one may or may not have
        // been stored before the kill, and either is allowed.
        if (requests[std::size_t(i)]->state.load() == HTTP_DONE) {
            EXPECT_EQ(requests[std::size_t(i)]->lines.front(), "New scores: 1") << "upload " << i;
            acknowledged.push_back(i);
        }
    }
    ASSERT_GE(acknowledged.size(), std::size_t(UPLOADS / 3));
    RecordProperty("acknowledged", int(acknowledged.size()));

    start({"--rate-limit", "0"});
    StoreReader store(folder());
    // Exactly one row for each promised upload: 0 would be a lost one, 2 a repeated one.
    for (int i : acknowledged)
        EXPECT_EQ(store.number("SELECT COUNT(*) FROM score_rows WHERE install_id = " + std::to_string(100000 + i)), 1)
            << "acknowledged upload " << i;
    // Each install number was sent once, so any group with more than one upload would be a record
    // kept twice.
    EXPECT_EQ(store.number("SELECT COUNT(*) FROM (SELECT install_id FROM uploads GROUP BY install_id HAVING COUNT(*) > 1)"),
              0)
        << "no upload twice";
    // Compares the number of new rows an upload noted with the rows that point to it. A difference
    // would mean that the kill split an upload.
    EXPECT_EQ(store.number("SELECT COUNT(*) FROM uploads u WHERE new_rows != (SELECT COUNT(*) FROM score_rows r "
                           "WHERE r.upload_id = u.id)"),
              0)
        << "no upload kept in part";
    // An upper bound, as unanswered uploads may have been kept too. It comes before the extra
    // upload below, which would add a row of its own.
    EXPECT_LE(store.rows(), UPLOADS);
    // The restarted server takes uploads again.
    EXPECT_EQ(servertest::upload(host(), record(999999, 5000000)).status, 200);
}

TEST_F(Operation, RootIsRefusedWithoutAnotherUser) {
    // The refusal depends on the effective user, so any other user would see the server start
    // normally.
    if (geteuid() != 0)
        GTEST_SKIP() << "only a run as root shows it";
    const std::string program = std::string(TOV_BIN_DIR) + "/tovmira-server";
    // Root is refused both when no user is named and when the named user is root itself. Port 0
    // lets the system choose a free port, so a busy one cannot be the reason for the failure.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--listen", "127.0.0.1:0", "--data", folder()},
          std::vector<std::string>{"--listen", "127.0.0.1:0", "--data", folder(), "--user", "root"}}) {
        const testsupport::CapturedRun run = testsupport::runCaptured(program, args, {});
        EXPECT_EQ(run.status, 1) << args.size();
        EXPECT_NE(run.err.find("root"), std::string::npos) << run.err;
        // The refusal has to come before the server announces itself; a failure after that line
        // would not do.
        EXPECT_EQ(run.err.find("serving on"), std::string::npos) << run.err;
    }
    // With --user it serves as that user: the store it makes is the user's.
    start();
    struct stat status {};
    ASSERT_EQ(stat((folder() + "/scores.sqlite").c_str(), &status), 0);
    // The owner of the database file shows which user the process had become by the time it
    // created the store.
    EXPECT_EQ(status.st_uid, getpwnam(testsupport::SERVER_TEST_USER)->pw_uid);
}

// The boards live in the serving process, so a second server on the same
// folder would show none of the first one's rows: it is refused by name.
TEST_F(Operation, ASecondServerOnTheSameDataFolderIsRefused) {
    start();
    // Built on the same data as the fixture's server, which is still running, so both name one
    // folder.
    testsupport::ServerProcess second(data);
    EXPECT_FALSE(second.started());
    EXPECT_NE(second.output().find("is served by another tovmira-server already"), std::string::npos)
        << second.output();
    EXPECT_EQ(servertest::upload(host(), record(999999, 5000000)).status, 200) << "the first one serves on";
}

TEST_F(Operation, PathsMethodsAndTheRateLimitAreAnsweredWithTheirStatus) {
    start({"--rate-limit", "5"});
    httplib::Client client("127.0.0.1", server->port);
    const httplib::Result wrongMethod = client.Get("/qzr/highscoreupload.php");
    ASSERT_TRUE(wrongMethod);
    EXPECT_EQ(wrongMethod->status, 405);
    EXPECT_EQ(wrongMethod->get_header_value("Allow"), "POST");
    const httplib::Result postToPage = client.Post("/qzr/highscoretable.php", "x", "text/plain");
    ASSERT_TRUE(postToPage);
    EXPECT_EQ(postToPage->status, 405);
    EXPECT_EQ(postToPage->get_header_value("Allow"), "GET, HEAD");
    httplib::Client other("127.0.0.1", server->port);
    EXPECT_EQ(other.Put("/qzr/highscoreupload.php", "x", "text/plain")->status, 405);
    EXPECT_EQ(other.Get("/qzr/nothing.php")->status, 404);
    // With the dot read as a pattern, highscoretable.php would match this path too, since a dot
    // stands for any character.
    EXPECT_EQ(other.Get("/qzr/highscoretableXphp")->status, 404) << "a path is not a pattern";
    // Five requests a minute, and the 405s and the 404s were those five.
    httplib::Client more("127.0.0.1", server->port);
    // The sixth limited request comes from a third client and is still refused, so the limit
    // counts by address and not by connection.
    const httplib::Result limited = more.Get("/qzr/highscoretable.php");
    ASSERT_TRUE(limited);
    EXPECT_EQ(limited->status, 429);
    EXPECT_GT(std::stoi(limited->get_header_value("Retry-After")), 0);
    EXPECT_EQ(more.Get("/healthz")->status, 200) << "the health check is not limited";
    // Exactly one refusal is counted: the health check before it and this request for the metrics
    // add none.
    EXPECT_NE(more.Get("/metrics")->body.find("tovmira_refusals_total{reason=\"rate-limited\"} 1"), std::string::npos);
}

TEST_F(Operation, ABodyLargerThanItsPathTakesIsRefusedBeforeItIsRead) {
    start();
    RawConnection connection(server->port);
    ASSERT_TRUE(connection.bConnected);
    // Announces 4000000000 bytes and sends none of them. An answer can therefore come only from
    // the declared length, not from reading the body.
    connection.send("POST /qzr/highscoreupload.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                    "Content-Type: multipart/form-data; boundary=b\r\nContent-Length: 4000000000\r\n\r\n");
    const std::string reply = connection.receiveAll();
    EXPECT_EQ(reply.rfind("HTTP/1.1 413 ", 0), 0u) << reply;
    EXPECT_EQ(servertest::request(host(), "/healthz", {}).status, 200) << "the server goes on";

    // A body of undeclared length is held to its fields' sizes as it comes.
    const std::string body = formBody("b", std::string(5000, 'x'));
    char size[16];
    // A chunk starts with its size in hex. The form around the 5000 bytes adds 128, so the body
    // has 5128 bytes and the size is written as 1408.
    std::snprintf(size, sizeof size, "%zx", body.size());
    RawConnection chunked(server->port);
    ASSERT_TRUE(chunked.bConnected);
    chunked.send("POST /qzr/highscoreupload.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                 "Content-Type: multipart/form-data; boundary=b\r\nTransfer-Encoding: chunked\r\n\r\n" +
                 std::string(size) + "\r\n" + body + "\r\n0\r\n\r\n");
    const std::string chunkedReply = chunked.receiveAll();
    EXPECT_EQ(chunkedReply.rfind("HTTP/1.1 413 ", 0), 0u) << chunkedReply;
    StoreReader store(folder());
    // Neither of the two refused bodies may have left an upload in the store.
    EXPECT_EQ(store.uploads(), 0);
}

TEST_F(Operation, ASilentConnectionIsClosedAfterTheIdleTime) {
    start();
    RawConnection silent(server->port);
    ASSERT_TRUE(silent.bConnected);
    const auto opened = std::chrono::steady_clock::now();
    EXPECT_EQ(silent.receiveAll(), "") << "closed without an answer";
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count();
    // Measured against the default limits, as the server was started without options. The clock
    // starts only after the connection is made, so the time may come out a little short; the
    // margins allow for that and for a slow close.
    EXPECT_GT(seconds, ServerLimits{}.idleSeconds - 1.0);
    EXPECT_LT(seconds, ServerLimits{}.idleSeconds + 3.0);
}

TEST_F(Operation, ThePagesEscapeEveryNameAndCarryAStrictPolicy) {
    start();
    GameRecord r(5, "DE");
    // The name holds all five characters that mean something in HTML: both angle brackets, the
    // ampersand and both quotes.
    r.enter("<i>Ann&'Bo\"", 800000, 80, 1);
    ASSERT_EQ(servertest::upload(host(), r.bytes()).status, 200);
    httplib::Client client("127.0.0.1", server->port);
    // Asks for the country the record was built with, so that its row is on the page.
    const httplib::Result table = client.Get("/qzr/highscoretable.php?country=DE&difficulty=1");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->status, 200);
    EXPECT_NE(table->body.find("<th scope=\"row\" class=\"c-name\">&lt;i&gt;Ann&amp;&#39;Bo&quot;</th>"),
              std::string::npos)
        << table->body;
    EXPECT_EQ(table->body.find("<i>"), std::string::npos);
    const std::string policy = table->get_header_value("Content-Security-Policy");
    // Everything is forbidden by default and styles are let in by their hash alone. A script needs
    // a source of its own to run, and the next check makes sure that none is named.
    EXPECT_EQ(policy.rfind("default-src 'none'; style-src 'sha256-", 0), 0u) << policy;
    EXPECT_EQ(policy.find("script"), std::string::npos) << policy;
    // A country outside the game's list is a page that says so; a code that
    // cannot be one is refused.
    const httplib::Result unknown = client.Get("/qzr/highscoretable.php?country=ZZ");
    EXPECT_EQ(unknown->status, 200);
    EXPECT_NE(unknown->body.find("class=\"notice\""), std::string::npos);
    EXPECT_EQ(client.Get("/qzr/highscoretable.php?country=ZZZ")->status, 400);
    EXPECT_EQ(client.Get("/qzr/highscoretable.php?difficulty=2")->status, 400);
    // A parameter given twice is refused, so neither value is quietly preferred.
    EXPECT_EQ(client.Get("/qzr/highscoretable.php?country=DE&country=FR")->status, 400);

    // Valid HTML5, as tidy reads it.
    const std::filesystem::path page = data.logs() / "table.html";
    // The temporary stream is closed at the end of this statement, so the page is complete on disk
    // before tidy opens it.
    std::ofstream(page) << table->body;
    const testsupport::CapturedRun tidy = testsupport::runCaptured("/usr/bin/tidy", {"-q", "-e", page.string()}, {});
    if (tidy.status == 127)
        GTEST_SKIP() << "tidy is not installed";
    // tidy returns 0 only when it has neither warnings nor errors, so a mere warning fails the
    // test as well.
    EXPECT_EQ(tidy.status, 0) << tidy.err;

    const httplib::Result help = client.Get("/qzr/onlinehelp.php");
    ASSERT_TRUE(help);
    EXPECT_NE(help->body.find(helpBodies[LANGUAGE_ENGLISH]), std::string::npos)
        << "the game's help, the text readme.htm is made from";
    EXPECT_EQ(help->get_header_value("Content-Security-Policy").rfind("default-src 'none'; style-src 'sha256-", 0), 0u);
}

TEST_F(Operation, HttpsServesWithTheGivenCertificate) {
    const std::filesystem::path key = data.logs() / "key.pem";
    const std::filesystem::path cert = data.logs() / "cert.pem";
    // Makes a self-signed certificate valid for one day. With -nodes the key is stored without a
    // passphrase, which nobody would be there to type.
    const testsupport::CapturedRun made = testsupport::runCaptured(
        "/usr/bin/openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=localhost",
                             "-keyout", key.string(), "-out", cert.string()},
        {});
    if (made.status == 127)
        GTEST_SKIP() << "openssl is not installed";
    ASSERT_EQ(made.status, 0) << made.err;
    start({"--tls-cert", cert.string(), "--tls-key", key.string()});
    httplib::SSLClient client("127.0.0.1", server->port);
    // The certificate is self-signed, so a client that verified it would refuse the connection
    // before any request.
    client.enable_server_certificate_verification(false);
    const httplib::Result health = client.Get("/healthz");
    ASSERT_TRUE(health) << httplib::to_string(health.error());
    EXPECT_EQ(health->body, "ok\n");
    EXPECT_NE(server->output().find("(HTTPS)"), std::string::npos);
    httplib::Client plain("127.0.0.1", server->port);
    // Passes when the plain client gets no answer or any status but 200; either way the port does
    // not serve ordinary HTTP.
    EXPECT_FALSE(plain.Get("/healthz") && plain.Get("/healthz")->status == 200) << "no plain HTTP beside it";
}

// A TLS connection to the server, held open: the certificate it was
// shown, and requests on it one after another.
class TlsConnection {
public:
    // Connects and shakes hands at once. When a step fails, commonName stays empty and get() has
    // no usable connection, so the test sees an empty name or answer where it expects text. The
    // default client context does not verify the peer, which lets the self-signed certificate
    // through.
    explicit TlsConnection(int port) : context(SSL_CTX_new(TLS_client_method())) {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            return;
        ssl = SSL_new(context);
        SSL_set_fd(ssl, fd);
        if (SSL_connect(ssl) != 1)
            return;
        // This call hands over a reference of its own, so the certificate is freed here once its
        // name has been copied.
        if (X509* cert = SSL_get1_peer_certificate(ssl)) {
            char name[256] = {};
            X509_NAME_get_text_by_NID(X509_get_subject_name(cert), NID_commonName, name, sizeof name);
            commonName = name;
            X509_free(cert);
        }
    }
    // The session goes first, then the context, then the socket. SSL_set_fd leaves the socket to
    // its caller, so it has to be closed here.
    ~TlsConnection() {
        if (ssl != nullptr)
            SSL_free(ssl);
        SSL_CTX_free(context);
        close(fd);
    }
    // The status line of the answer to GET path, the connection kept.
    std::string get(const std::string& path) {
        // No Connection: close is sent, so under HTTP/1.1 the server keeps the connection open for
        // the next call.
        const std::string request = "GET " + path + " HTTP/1.1\r\nHost: localhost\r\n\r\n";
        if (ssl == nullptr || SSL_write(ssl, request.data(), static_cast<int>(request.size())) <= 0)
            return "";
        std::string answer;
        char buffer[4096];
        // Reads until the blank line that ends the headers, or until the connection fails. With
        // nothing read, the result is an empty string.
        while (answer.find("\r\n\r\n") == std::string::npos) {
            const int n = SSL_read(ssl, buffer, sizeof buffer);
            if (n <= 0)
                break;
            answer.append(buffer, static_cast<std::size_t>(n));
        }
        return answer.substr(0, answer.find("\r\n"));
    }

    std::string commonName;

private:
    SSL_CTX* context;
    SSL* ssl = nullptr;
    int fd = -1;
};

TEST_F(Operation, SighupTakesARenewedCertificateAndKeepsItsConnectionsAndStore) {
    const std::filesystem::path key = data.logs() / "renewed-key.pem";
    const std::filesystem::path cert = data.logs() / "renewed-cert.pem";
    // Writes key and certificate to the same two paths each time, since the running server knows
    // only the paths it was started with. Returns the status of openssl, so the caller can tell a
    // missing program, 127, from a failure.
    auto make = [&](const char* name) {
        const testsupport::CapturedRun made = testsupport::runCaptured(
            "/usr/bin/openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                                 std::string("/CN=") + name, "-keyout", key.string(), "-out", cert.string()},
            {});
        // The server reads them again as the user it serves as.
        std::filesystem::permissions(key, std::filesystem::perms(0644));
        return made.status;
    };
    const int status = make("first");
    if (status == 127)
        GTEST_SKIP() << "openssl is not installed";
    ASSERT_EQ(status, 0);
    start({"--tls-cert", cert.string(), "--tls-key", key.string()});
    // Kept for the comparison at the end: the same pid shows that the reloads did not replace the
    // process.
    const pid_t pid = server->pid();
    // Opened before the renewal and used again after it, to show that a reload does not drop
    // connections already made.
    TlsConnection kept(server->port);
    ASSERT_EQ(kept.commonName, "first");
    EXPECT_EQ(kept.get("/healthz"), "HTTP/1.1 200 OK");

    ASSERT_EQ(make("second"), 0);
    kill(pid, SIGHUP);
    // The signal is handled in another process at a time of its own, so the log is polled for up
    // to 5 seconds. When the time runs out, the check below fails and prints the log.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (server->output().find("reloaded on SIGHUP") == std::string::npos && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_NE(server->output().find("reloaded on SIGHUP"), std::string::npos) << server->output();
    // A new connection has to see the new certificate, as a handshake already done keeps the one
    // it was shown.
    EXPECT_EQ(TlsConnection(server->port).commonName, "second");
    EXPECT_EQ(kept.get("/healthz"), "HTTP/1.1 200 OK") << "the connection made before stays";

    // A certificate that cannot be read leaves the one in use.
    std::ofstream(cert) << "not a certificate\n";
    // The certificate file now holds no certificate, while the key file is untouched, so this
    // reload has to fail.
    kill(pid, SIGHUP);
    const auto later = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Waits for a different message than before, as the log still holds the line of the first,
    // successful reload.
    while (server->output().find("the certificate in use stays") == std::string::npos &&
           std::chrono::steady_clock::now() < later)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_NE(server->output().find("cannot load the TLS certificate"), std::string::npos) << server->output();
    // New handshakes still get the last certificate that loaded, neither the first one nor none.
    EXPECT_EQ(TlsConnection(server->port).commonName, "second");
    EXPECT_EQ(TlsConnection(server->port).get("/healthz"), "HTTP/1.1 200 OK") << "the store still answers";
    EXPECT_EQ(server->pid(), pid);
    EXPECT_EQ(server->terminate(), 0);
}

TEST_F(Operation, MetricsCountRequestsRowsAndRefusals) {
    start({"--rate-limit", "0"});
    // One row counts as accepted and the other, entered with false, as unofficial. Sending the
    // same bytes again finds both known, which makes the 2 in the list below.
    GameRecord r(8, "--");
    r.enter("Ann", 500000, 50, 1);
    r.enter("Cheat", 400000, 40, 0, false);
    ASSERT_EQ(servertest::upload(host(), r.bytes()).status, 200);
    ASSERT_EQ(servertest::upload(host(), r.bytes()).status, 200);
    std::string forged = r.bytes();
    // Flips a single bit of the byte at 128 in a copy, so the record keeps its length and differs
    // from a valid one by that bit alone. The server must answer 422 and count one forged tag.
    forged[88 + 40] ^= 1;
    EXPECT_EQ(servertest::upload(host(), forged).status, 422);
    httplib::Client client("127.0.0.1", server->port);
    const std::string metrics = client.Get("/metrics")->body;
    // The three uploads add up across the lines: two with 200 and one with 422 give a duration
    // count of 3.
    for (const char* line : {
             "tovmira_requests_total{path=\"/qzr/highscoreupload.php\",status=\"200\"} 2",
             "tovmira_requests_total{path=\"/qzr/highscoreupload.php\",status=\"422\"} 1",
             "tovmira_rows_total{result=\"accepted\"} 1",
             "tovmira_rows_total{result=\"unofficial\"} 1",
             "tovmira_rows_total{result=\"known\"} 2",
             "tovmira_rows_total{result=\"refused\"} 1",
             "tovmira_refusals_total{reason=\"forged-tag\"} 1",
             "tovmira_request_duration_seconds_count{path=\"/qzr/highscoreupload.php\"} 3",
         })
        EXPECT_NE(metrics.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << metrics;
    // The time makes the path a new one on each run. It must be counted under the shared name
    // "other", or every mistyped address would add a series to the metrics.
    client.Get("/qzr/random-" + std::to_string(std::time(nullptr)));
    EXPECT_NE(client.Get("/metrics")->body.find("path=\"other\",status=\"404\""), std::string::npos)
        << "an unknown path makes no series of its own";
}
