#pragma once
// The real tovmira-server as a child process on loopback, for the tests
// that talk to it the way the game does. Its data folder outlives the
// process (ServerData), so that a test can kill it and start it again on
// the same store. Run as root (as CI runs), the server is started with
// --user nobody and its data lies in a SharedScratchFolder that nobody
// owns; otherwise it runs as the test's own user. Its standard output and
// error go to a log file the test reads; the port is a free one the server
// picks and names in its first line. A server on PostgreSQL makes its boards
// once it serves (its /healthz says "ok; ..." meanwhile): it is waited for,
// so that a test's first upload does not meet the 503 of a starting server.
#include "support/ProgramProcess.h"
#include "support/ScratchFolder.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <netdb.h>
#include <pwd.h>
#include <regex>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace testsupport {

// The account a root test serves as.
inline constexpr char SERVER_TEST_USER[] = "nobody";

class ServerData {
public:
    ServerData() {
        if (!shared.whyNot.empty() || shared.path.empty()) {
            whyNot = shared.whyNot.empty() ? "no shared scratch folder" : shared.whyNot;
            return;
        }
        folder = shared.path / "data";
        std::filesystem::create_directories(folder);
        if (geteuid() == 0) {
            const passwd* account = getpwnam(SERVER_TEST_USER);
            if (account == nullptr) {
                whyNot = std::string("no account ") + SERVER_TEST_USER + " to serve as";
                return;
            }
            if (chown(folder.c_str(), account->pw_uid, account->pw_gid) != 0)
                whyNot = "cannot give the data folder to " + std::string(SERVER_TEST_USER);
        }
    }
    ServerData(const ServerData&) = delete;
    ServerData& operator=(const ServerData&) = delete;

    std::filesystem::path folder;
    std::string whyNot;
    // Where the logs of the runs go.
    std::filesystem::path logs() const { return shared.path; }

private:
    SharedScratchFolder shared;
};

class ServerProcess {
public:
    // Starts tovmira-server --listen host:0 --data <data> plus args (and
    // --user nobody as root); waits for its first line.
    ServerProcess(ServerData& data, const std::vector<std::string>& args = {}, const std::string& host = "127.0.0.1")
        : log(data.logs() / ("server-" + std::to_string(++runs()) + ".log")) {
        std::vector<std::string> words{"--listen", (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":0",
                                       "--data", data.folder.string()};
        if (geteuid() == 0) {
            words.push_back("--user");
            words.push_back(SERVER_TEST_USER);
        }
        words.insert(words.end(), args.begin(), args.end());
        const std::string logPath = log.string();
        process = std::make_unique<ProgramProcess>(
            words, std::vector<std::string>{}, "tovmira-server",
            [logPath] {
                const int fd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
                if (fd >= 0) {
                    dup2(fd, 1);
                    dup2(fd, 2);
                }
            });
        const std::regex serving(R"(serving on (\[[^\]]*\]|[^: ]+):([0-9]+))");
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until && !process->waitExit(std::chrono::milliseconds(20))) {
            std::smatch match;
            const std::string text = readWholeFile(log);
            if (std::regex_search(text, match, serving)) {
                port = std::stoi(match[2].str());
                hostText = match[1].str() + ":" + match[2].str();
                if (std::find(args.begin(), args.end(), "--database") != args.end())
                    waitForBoards();
                return;
            }
        }
    }

    bool started() const { return port > 0; }
    // Started, and /healthz answers "ok" alone within the limit: the store's
    // boards are made, so score paths are served rather than answered 503.
    bool ready(std::chrono::milliseconds limit = std::chrono::seconds(20)) const {
        if (!started())
            return false;
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            const std::string answer = health();
            const std::size_t body = answer.find("\r\n\r\n");
            if (answer.rfind("HTTP/1.1 200", 0) == 0 && body != std::string::npos && answer.substr(body + 4) == "ok\n")
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // "127.0.0.1:PORT", as the game's HttpRequest takes it.
    const std::string& host() const { return hostText; }
    std::string output() const { return readWholeFile(log); }

    // SIGTERM, then the exit status (-1 when it did not end in time).
    int terminate(std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        kill(process->pid, SIGTERM);
        return process->waitExit(limit) ? process->status : -1;
    }
    void kill9() { process->kill9(); }
    pid_t pid() const { return process->pid; }

    int port = 0;

private:
    // /healthz's whole answer over plain HTTP, empty when there is none;
    // by hand, so that a test that does not link an HTTP client can start
    // a server too.
    std::string health() const {
        std::string address = hostText.substr(0, hostText.rfind(':'));
        if (address.size() > 2 && address.front() == '[')
            address = address.substr(1, address.size() - 2);
        addrinfo hints{};
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
            return {};
        std::string answer;
        const int s = socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (s >= 0 && connect(s, found->ai_addr, found->ai_addrlen) == 0) {
            const std::string request = "GET /healthz HTTP/1.1\r\nHost: test\r\nConnection: close\r\n\r\n";
            if (send(s, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
                char buffer[1024];
                for (ssize_t n; (n = recv(s, buffer, sizeof buffer, 0)) > 0;)
                    answer.append(buffer, static_cast<std::size_t>(n));
            }
        }
        if (s >= 0)
            close(s);
        freeaddrinfo(found);
        return answer;
    }
    // While a server on PostgreSQL makes its boards, its /healthz says
    // "ok; ..."; a server whose database is away answers 503 and is not
    // waited for.
    void waitForBoards() const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (health().find("\r\n\r\nok; ") != std::string::npos && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    static int& runs() {
        static int count = 0;
        return count;
    }

    std::filesystem::path log;
    std::string hostText;
    std::unique_ptr<ProgramProcess> process;
};

} // namespace testsupport
