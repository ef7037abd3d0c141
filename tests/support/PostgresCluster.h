#pragma once
// A PostgreSQL 15 cluster of the test's own: initdb in a fresh folder in
// /tmp, started on a free loopback port with its socket in that folder, and
// stopped and removed when the object goes. It never touches a database
// server that is already running here. PostgreSQL refuses to run as root,
// so under root (as CI runs) the cluster belongs to the `postgres` account
// that Debian's package makes; otherwise to the user running the test.
//
// Clients reach it over TCP on 127.0.0.1 with a password (url()); psql over
// the private socket (query()) sees what the server stored, from outside it.
//
// whyNot says why a test has to skip: only where PostgreSQL 15 is not
// installed. Anything else going wrong is a fault, in error.
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <random>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace testsupport {

class PostgresCluster {
public:
    static constexpr const char* BIN = "/usr/lib/postgresql/15/bin";
    static constexpr const char* USER = "tovmira";
    static constexpr const char* DATABASE = "tovmira";

    PostgresCluster() {
        if (access((std::string(BIN) + "/initdb").c_str(), X_OK) != 0 ||
            access((std::string(BIN) + "/psql").c_str(), X_OK) != 0) {
            whyNot = "PostgreSQL 15 is not installed (scripts/install-deps.sh installs it)";
            return;
        }
        if (geteuid() == 0) {
            const passwd* account = getpwnam("postgres");
            if (!account) {
                whyNot = "running as root and there is no postgres account (the postgresql package makes it)";
                return;
            }
            uid = account->pw_uid;
            gid = account->pw_gid;
        } else {
            uid = getuid();
            gid = getgid();
        }
        std::string pattern = "/tmp/tovmira-pg-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            error = "no folder could be made in /tmp";
            return;
        }
        folder = pattern;
        if (chown(folder.c_str(), uid, gid) != 0) {
            error = "the cluster's folder cannot be given to its account";
            return;
        }
        startReaper();
        password = randomHex(16);
        if (!initialise())
            return;
        for (int attempt = 0; attempt < 5 && !bRunning; ++attempt) {
            port = freeLoopbackPort();
            writeSettings();
            bRunning = pgCtl({"start", "-w", "-t", "60", "-l", logPath()}) == 0;
        }
        if (!bRunning) {
            error = "the cluster did not start: " + readLog();
            return;
        }
        if (run({std::string(BIN) + "/createdb", "-h", socketFolder(), "-p", std::to_string(port), "-U", USER,
                 DATABASE},
                nullptr) != 0)
            error = "createdb failed: " + readLog();
    }
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;
    ~PostgresCluster() {
        if (bRunning)
            pgCtl({"stop", "-m", "immediate", "-w", "-t", "60"});
        std::error_code ignored;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ignored);
        if (reaperPipe >= 0)
            close(reaperPipe);
        if (reaper > 0)
            waitpid(reaper, nullptr, 0);
    }

    bool ready() const { return whyNot.empty() && error.empty(); }

    // The address a server is given: TCP on loopback, with the password.
    std::string url(const std::string& database = DATABASE) const {
        return "postgresql://" + std::string(USER) + ":" + password + "@127.0.0.1:" + std::to_string(port) + "/" +
               database;
    }

    // pg_ctl restart (mode fast, smart or immediate); true when it is up again.
    bool restart(const std::string& mode = "fast") {
        bRunning = pgCtl({"restart", "-m", mode, "-w", "-t", "60", "-l", logPath()}) == 0;
        return bRunning;
    }
    bool stop(const std::string& mode = "fast") {
        const bool bStopped = pgCtl({"stop", "-m", mode, "-w", "-t", "60"}) == 0;
        bRunning = !bStopped;
        return bStopped;
    }
    bool start() {
        bRunning = pgCtl({"start", "-w", "-t", "60", "-l", logPath()}) == 0;
        return bRunning;
    }

    // One SQL command run by psql over the private socket; the rows it
    // prints, unaligned with '|' between fields and a newline after each.
    // ok is false when psql fails (its message is then in the text).
    std::string query(const std::string& sql, bool* ok = nullptr, const std::string& database = DATABASE) const {
        std::string out;
        const int status = run({std::string(BIN) + "/psql", "-X", "-q", "-At", "-v", "ON_ERROR_STOP=1", "-h",
                                socketFolder(), "-p", std::to_string(port), "-U", USER, "-d", database, "-c", sql},
                               &out);
        if (ok)
            *ok = status == 0;
        return out;
    }

    std::string readLog() const {
        std::ifstream in(logPath());
        std::string text((std::istreambuf_iterator<char>(in)), {});
        return text.size() > 4000 ? text.substr(text.size() - 4000) : text;
    }

    std::filesystem::path folder;
    int port = 0;
    std::string whyNot;
    std::string error;

private:
    std::string dataFolder() const { return (folder / "data").string(); }
    std::string socketFolder() const { return folder.string(); }
    std::string logPath() const { return (folder / "server.log").string(); }

    static std::string randomHex(int bytes) {
        std::random_device source;
        std::string text;
        for (int i = 0; i < bytes; ++i) {
            char pair[3];
            std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned>(source() & 0xFF));
            text += pair;
        }
        return text;
    }

    // A port the kernel had free a moment ago; start() tries another when it
    // was taken in between.
    static int freeLoopbackPort() {
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        int found = 0;
        if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            found = ntohs(address.sin_port);
        close(s);
        return found;
    }

    bool initialise() {
        const std::string passwordFile = (folder / "password").string();
        {
            std::ofstream out(passwordFile);
            out << password << "\n";
        }
        if (chown(passwordFile.c_str(), uid, gid) != 0 || chmod(passwordFile.c_str(), 0600) != 0) {
            error = "the password file cannot be given to the cluster's account";
            return false;
        }
        std::string out;
        // No locale: text compares byte by byte, as SQLite's does. Clients
        // on TCP need the password; the socket lies in the cluster's 0700
        // folder, so only its account and root reach it.
        const int status = run({std::string(BIN) + "/initdb", "-D", dataFolder(), "-U", USER,
                                "--pwfile=" + passwordFile, "--auth-host=scram-sha-256", "--auth-local=trust",
                                "--no-locale", "-E", "UTF8", "--no-sync", "--no-instructions"},
                               &out);
        std::filesystem::remove(passwordFile);
        if (status != 0) {
            error = "initdb failed: " + out;
            return false;
        }
        return true;
    }

    void writeSettings() const {
        std::ofstream out(dataFolder() + "/postgresql.auto.conf", std::ios::trunc);
        out << "listen_addresses = '127.0.0.1'\n"
            << "port = " << port << "\n"
            << "unix_socket_directories = '" << socketFolder() << "'\n"
            << "max_connections = 300\n"
            << "shared_buffers = '64MB'\n"
            << "fsync = on\n"
            << "synchronous_commit = on\n";
        out.close();
        [[maybe_unused]] int ignored = chown((dataFolder() + "/postgresql.auto.conf").c_str(), uid, gid);
    }

    int pgCtl(std::vector<std::string> args) const {
        std::vector<std::string> argv{std::string(BIN) + "/pg_ctl", "-D", dataFolder()};
        argv.insert(argv.end(), args.begin(), args.end());
        std::string ignored;
        return run(argv, &ignored);
    }

    // Runs the program under the cluster's account with no shell between;
    // its standard output and error go to out (or nowhere). The exit code,
    // or -1 when it did not end within two minutes.
    int run(const std::vector<std::string>& argv, std::string* out) const {
        int pipeEnds[2];
        if (pipe2(pipeEnds, O_CLOEXEC) != 0)
            return -1;
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            dup2(pipeEnds[1], 1);
            dup2(pipeEnds[1], 2);
            const int nothing = open("/dev/null", O_RDONLY);
            dup2(nothing, 0);
            if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0))
                _exit(126);
            if (chdir(folder.c_str()) != 0)
                _exit(126);
            execv(args[0], args.data());
            _exit(127);
        }
        close(pipeEnds[1]);
        std::string text;
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        // pg_ctl start leaves the server running with our pipe closed (its
        // output goes to the log), so end of file comes when pg_ctl exits.
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            pollfd p{pipeEnds[0], POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
                break;
            char buffer[4096];
            const ssize_t n = read(pipeEnds[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            text.append(buffer, static_cast<std::size_t>(n));
        }
        close(pipeEnds[0]);
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == 0) {
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (waitpid(child, &status, WNOHANG) == 0) {
                if (std::chrono::steady_clock::now() > limit) {
                    kill(child, SIGKILL);
                    waitpid(child, &status, 0);
                    if (out)
                        *out = text;
                    return -1;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        if (out)
            *out = text;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // A test process that dies without its destructor (a crash, ctest's
    // time-out) must not leave a server running: a small shell under the
    // cluster's account waits for the end of a pipe only this process holds
    // open, then stops the cluster and removes its folder.
    void startReaper() {
        int pipeEnds[2];
        if (pipe2(pipeEnds, O_CLOEXEC) != 0)
            return;
        const std::string pgCtlPath = std::string(BIN) + "/pg_ctl";
        const std::string data = dataFolder();
        const std::string where = folder.string();
        const char* script = "cat >/dev/null; [ -d \"$2\" ] && \"$1\" -D \"$2\" stop -m immediate -w "
                             ">/dev/null 2>&1; rm -rf \"$3\"";
        reaper = fork();
        if (reaper == 0) {
            dup2(pipeEnds[0], 0);
            const int nothing = open("/dev/null", O_WRONLY);
            dup2(nothing, 1);
            dup2(nothing, 2);
            setsid();
            if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0))
                _exit(126);
            execl("/bin/sh", "sh", "-c", script, "reaper", pgCtlPath.c_str(), data.c_str(), where.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipeEnds[0]);
        reaperPipe = pipeEnds[1];
    }

    uid_t uid = 0;
    gid_t gid = 0;
    std::string password;
    bool bRunning = false;
    pid_t reaper = -1;
    int reaperPipe = -1;
};

} // namespace testsupport
