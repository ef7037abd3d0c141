// The score server under load, measured from outside with wrk over
// loopback, against the floor: the faster of two bare programs doing only
// the transfer, the limit of this machine for it (tovmira-server-floor on
// cpp-httplib, tovmira-server-floor-beast on the server's own Boost.Asio
// and Beast), both measured in each round.
//
//   server-upload: uploads answered 200 a second, 64 connections, each
//     request the game's upload form with a record whose one signed row
//     is new (upload.lua gives every request its own install id), each
//     on a new connection ("Connection: close"), as the game sends it. The
//     server runs on SQLite and on PostgreSQL (a cluster of the bench's own,
//     tests/support/PostgresCluster.h), each with a fresh store a round.
//     ours is SQLite's rate, speedup SQLite's ratio to the floor; the line
//     adds PostgreSQL's ratio and SQLite's p50 and p99 latency.
//   server-table: the table page a second, 64 connections kept open for
//     many requests, as a player's browser keeps its own, on SQLite with
//     1,000 and with 1,000,000 stored rows, against the floor serving the
//     same page's bytes as they are. ours and speedup are the 1,000,000-row
//     figures; the line adds the 1,000-row ratio and the growth factor.
//
// The machine is shared, so every figure is the median of ROUNDS rounds,
// the sides interleaved in each round; the rounds and their spread go to
// the error stream. Also on the error stream: the upload p99 while 1,000
// idle connections are held open against the one without them.
// Prints (bench_server upload, or bench_server table, prints one of them)
//   BENCH server-upload ours=<uploads/s> peer=<uploads/s> unit=uploads/s speedup=<ratio> postgresql=<ratio> postgresql2=<ratio> p50_ms=<ms> p99_ms=<ms> pg_p99_ms=<ms>
//   BENCH server-table ours=<pages/s> peer=<pages/s> unit=pages/s speedup=<ratio> postgresql=<ratio> rows1k=<ratio> growth=<1M/1k>
#include "server/http/ServerLimits.h"
#include "support/PostgresCluster.h"

#include <httplib.h>
#include <sqlite3.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <set>
#include <netinet/in.h>
#include <pwd.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int ROUNDS = 3;
constexpr int CONNECTIONS = 64;
constexpr int WRK_THREADS = 4;
constexpr int SECONDS = 5;
// Signed rows the uploads carry, one each: more than a run sends (a store
// keeps a row once, so a row sent again would be no new row).
constexpr int UPLOAD_ROWS = 262144;
constexpr int IDLE_CONNECTIONS = 1000;
constexpr int SMALL_TABLE = 1000;
constexpr int LARGE_TABLE = 1000000;
// Requests in the table mix, more than a run sends.
constexpr int TABLE_MIX = 400000;
// The server's worker threads (and requests a connection), given to the
// floor too: both run the library the same way.
const int WORKERS = ServerLimits{}.workerThreads;

std::string ownFolder() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return ".";
    const std::string s(path, static_cast<std::size_t>(n));
    return s.substr(0, s.rfind('/'));
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void spread(const char* what, const std::vector<double>& v) {
    if (v.empty())
        return;
    std::string each;
    for (double x : v)
        each += " " + std::to_string(x).substr(0, std::to_string(x).find('.') + 3);
    std::fprintf(stderr, "bench_server: %s median %.2f, from %.2f to %.2f over %zu rounds:%s\n", what, median(v),
                 *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()), v.size(),
                 each.c_str());
}

int freeLoopbackPort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(s);
    return port;
}

// A child process with its standard output on a pipe.
struct Child {
    pid_t pid = -1;
    FILE* out = nullptr;
};

Child spawn(const std::vector<std::string>& argv, bool bQuietErrors = false) {
    int ends[2];
    if (pipe(ends) != 0)
        return {};
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(ends[1], 1);
        close(ends[0]);
        close(ends[1]);
        const int nothing = open("/dev/null", O_RDWR);
        dup2(nothing, 0);
        if (bQuietErrors)
            dup2(nothing, 2);
        execv(args[0], args.data());
        _exit(127);
    }
    close(ends[1]);
    return {pid, fdopen(ends[0], "r")};
}

// Runs the program to its end; its standard output.
std::string capture(const std::vector<std::string>& argv) {
    Child child = spawn(argv);
    std::string text;
    char buffer[4096];
    while (child.out && std::fgets(buffer, sizeof buffer, child.out))
        text += buffer;
    if (child.out)
        std::fclose(child.out);
    int status = 0;
    waitpid(child.pid, &status, 0);
    return text;
}

void stop(Child& child) {
    if (child.pid > 0) {
        kill(child.pid, SIGTERM);
        int status = 0;
        for (int i = 0; i < 200 && waitpid(child.pid, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        if (waitpid(child.pid, &status, WNOHANG) == 0) {
            kill(child.pid, SIGKILL);
            waitpid(child.pid, &status, 0);
        }
    }
    if (child.out)
        std::fclose(child.out);
    child = {};
}

bool waitHealthy(int port) {
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(1);
    for (int i = 0; i < 200; ++i) {
        // "ok" alone once the store's boards are made.
        if (auto reply = client.Get("/healthz"); reply && reply->status == 200 && reply->body == "ok\n")
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// A folder the server's account may write, which it owns.
struct DataFolder {
    fs::path path;
    DataFolder(uid_t uid, gid_t gid) {
        std::string pattern = "/tmp/tovmira-bench-XXXXXX";
        if (mkdtemp(pattern.data()))
            path = pattern;
        if (!path.empty() && chown(path.c_str(), uid, gid) != 0)
            std::fprintf(stderr, "bench_server: cannot give %s to the server's account\n", path.c_str());
    }
    ~DataFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

// The score server: started as an unprivileged account when this runs as
// root (it refuses root itself), with no rate limit and room for all the
// connections under its cap per client (every request here comes from one
// address), and the given back end.
class Server {
public:
    Server(const std::string& database, const DataFolder& data) {
        port = freeLoopbackPort();
        std::vector<std::string> argv{fs::current_path().string() + "/tovmira-server",
                                      "--listen",
                                      "127.0.0.1:" + std::to_string(port),
                                      "--data",
                                      data.path.string(),
                                      "--rate-limit",
                                      "0",
                                      // The idle connections and wrk's all come from one address.
                                      "--max-connections-per-client",
                                      std::to_string(IDLE_CONNECTIONS + 2 * CONNECTIONS)};
        if (!database.empty()) {
            argv.push_back("--database");
            argv.push_back(database);
        }
        if (geteuid() == 0) {
            argv.push_back("--user");
            argv.push_back("nobody");
        }
        child = spawn(argv, std::getenv("TOV_BENCH_SERVER_LOG") == nullptr);
        bUp = waitHealthy(port);
        if (!bUp)
            std::fprintf(stderr, "bench_server: the server did not answer /healthz\n");
    }
    ~Server() { stop(child); }
    Child child;
    int port = 0;
    bool bUp = false;
};

struct Forms {
    std::string path;
    std::string length;
    std::string installIdAt;
    std::string rowAt;
    std::string rows;
};

struct Uploads {
    double rate = 0; // answered 200 a second
    double p50Ms = 0, p99Ms = 0;
    long long ok = 0;
    bool bValid = false;
};

std::string wrkPath() { return "/usr/bin/wrk"; }

// One wrk run of the upload script; install ids from firstId on, signed
// rows from firstRow on.
Uploads upload(int port, const Forms& forms, long long firstId, int seconds = SECONDS, int connections = CONNECTIONS,
               int firstRow = 0) {
    const std::string text =
        capture({wrkPath(), "-t", std::to_string(WRK_THREADS), "-c", std::to_string(connections), "-d",
                 std::to_string(seconds) + "s", "--timeout", "10s", "-s", ownFolder() + "/upload.lua",
                 "http://127.0.0.1:" + std::to_string(port) + "/qzr/highscoreupload.php", "--", forms.path,
                 forms.length, forms.installIdAt, std::to_string(firstId), std::to_string(WRK_THREADS), forms.rowAt,
                 forms.rows, std::to_string(firstRow)});
    Uploads u;
    long long requests = 0, refused = 0, errors = 0, p50 = 0, p99 = 0, duration = 0;
    const std::size_t at = text.find("UPLOADS ");
    if (at == std::string::npos ||
        std::sscanf(text.c_str() + at, "UPLOADS requests=%lld refused=%lld errors=%lld p50=%lld p99=%lld duration=%lld",
                    &requests, &refused, &errors, &p50, &p99, &duration) != 6 ||
        duration <= 0) {
        std::fprintf(stderr, "bench_server: wrk said:\n%s\n", text.c_str());
        return u;
    }
    u.ok = requests - refused - errors;
    u.rate = static_cast<double>(u.ok) / (static_cast<double>(duration) / 1e6);
    u.p50Ms = static_cast<double>(p50) / 1000.0;
    u.p99Ms = static_cast<double>(p99) / 1000.0;
    u.bValid = refused == 0 && errors == 0;
    if (!u.bValid)
        std::fprintf(stderr, "bench_server: %lld uploads refused, %lld failed\n", refused, errors);
    return u;
}

// Pages a second from one wrk run of GET path, or of the paths in the file
// mix (table.lua walks them, each connection from its own place).
double pages(int port, const std::string& path, const std::string& mix = "") {
    std::vector<std::string> argv{wrkPath(), "-t", std::to_string(WRK_THREADS), "-c", std::to_string(CONNECTIONS),
                                  "-d", std::to_string(SECONDS) + "s", "--timeout", "10s"};
    if (!mix.empty()) {
        argv.push_back("-s");
        argv.push_back(ownFolder() + "/table.lua");
    }
    argv.push_back("http://127.0.0.1:" + std::to_string(port) + path);
    if (!mix.empty()) {
        argv.push_back("--");
        argv.push_back(mix);
        argv.push_back(std::to_string(WRK_THREADS));
    }
    const std::string text = capture(argv);
    if (text.find("Non-2xx") != std::string::npos || text.find("Socket errors") != std::string::npos) {
        std::fprintf(stderr, "bench_server: wrk said:\n%s\n", text.c_str());
        return 0;
    }
    const std::size_t at = text.find("Requests/sec:");
    return at == std::string::npos ? 0 : std::atof(text.c_str() + at + 13);
}

// Connections that send nothing, held open until the object goes.
struct IdleConnections {
    std::vector<int> sockets;
    IdleConnections(int port, int count) {
        for (int i = 0; i < count; ++i) {
            // Not for wrk, which this starts while they are open.
            const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<std::uint16_t>(port));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
                sockets.push_back(s);
            else
                close(s);
        }
    }
    ~IdleConnections() {
        for (int s : sockets)
            close(s);
    }
};

// The floors: the bare transfer on cpp-httplib, and on the server's own
// HTTP libraries (Boost.Asio and Beast); each run takes the faster.
const char* const FLOORS[] = {"tovmira-server-floor", "tovmira-server-floor-beast"};

class Floor {
public:
    Floor(const std::string& page, const char* program) {
        child = spawn({ownFolder() + "/" + program, "--page", page, "--threads", std::to_string(WORKERS),
                       "--keep-alive", std::to_string(ServerLimits{}.keepAliveRequests)});
        char line[64];
        if (child.out && std::fgets(line, sizeof line, child.out))
            std::sscanf(line, "PORT %d", &port);
    }
    ~Floor() { stop(child); }
    Child child;
    int port = 0;
};

std::string fetch(int port, const std::string& path) {
    httplib::Client client("127.0.0.1", port);
    auto reply = client.Get(path.c_str());
    return reply && reply->status == 200 ? reply->body : std::string();
}

// Rows of the SQLite store, counted from outside.
long long sqliteRows(const DataFolder& data) {
    sqlite3* db = nullptr;
    long long rows = -1;
    if (sqlite3_open_v2((data.path / "scores.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* count = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM score_rows", -1, &count, nullptr) == SQLITE_OK &&
            sqlite3_step(count) == SQLITE_ROW)
            rows = sqlite3_column_int64(count, 0);
        sqlite3_finalize(count);
    }
    sqlite3_close(db);
    return rows;
}

// The seeded rows, the same on both stores: row i (from 1) is install
// 100000000 + i, named Seed and i in seven digits, official, its score,
// wave, difficulty, time (within the 90 days before the seeding, so the
// month's and the week's boards hold some of them) and country worked out
// from i. A million rows through the upload path would take far longer than
// the measurement, and the table pages read the same rows either way; the
// server makes its boards from them as it starts.
struct SeedRow {
    long long score, wave, difficulty, time, installId;
    std::string name;
};
constexpr char SEED_COUNTRIES[] = "DEFRITESGBUS--SE";

SeedRow seedRow(long long i, long long now) {
    char name[32];
    std::snprintf(name, sizeof name, "Seed%07lld", i);
    return {i * 2654435761LL % 5000000, 1 + i % 110, i % 2, now - i * 40503 % 7776000, 100000000 + i, name};
}

// The rows' columns as SQL over i, for either database (from is ?1/$1...).
std::string seedSelect(const std::string& identity, const std::string& name, long long now) {
    const std::string n = std::to_string(now);
    return "SELECT 100000000 + i, " + identity + ", " + name + ", i * 2654435761 % 5000000, 1 + i % 110, i % 2, " + n +
           " - i * 40503 % 7776000, 1, substr('" + SEED_COUNTRIES + "', CAST(1 + (i % 8) * 2 AS INTEGER), 2), ";
}

constexpr char SEED_COLUMNS[] = "INSERT INTO score_rows (install_id, identity, name, score, wave, difficulty, row_time, "
                                "official, country, upload_id) ";

// Fills the (stopped) server's SQLite store with the rows after from up to to.
bool seedSqlite(const DataFolder& data, long long from, long long to, long long now) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2((data.path / "scores.sqlite").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return false;
    const std::string sql =
        "PRAGMA synchronous = OFF; PRAGMA cache_size = -524288; BEGIN; "
        "INSERT INTO uploads (install_id, country, upload_time, client_network, new_rows, known_rows) "
        "VALUES (0, '--', 1700000000, '127.0.0.0/24', 0, 0); "
        "WITH RECURSIVE s (i) AS (SELECT " + std::to_string(from + 1) + " UNION ALL SELECT i + 1 FROM s WHERE i < " +
        std::to_string(to) + ") " + SEED_COLUMNS + seedSelect("randomblob(16)", "'Seed' || printf('%07d', i)", now) +
        "(SELECT max(id) FROM uploads) FROM s; COMMIT";
    char* error = nullptr;
    const bool bOk = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK;
    if (!bOk)
        std::fprintf(stderr, "bench_server: seeding failed: %s\n", error ? error : sqlite3_errmsg(db));
    sqlite3_free(error);
    sqlite3_close(db);
    return bOk;
}

// The same rows into a PostgreSQL store whose schema a server made.
bool seedPostgres(testsupport::PostgresCluster& cluster, const std::string& database, long long from, long long to,
                  long long now) {
    bool bOk = false;
    const std::string said = cluster.query(
        "WITH u AS (INSERT INTO uploads (install_id, country, upload_time, client_network, new_rows, known_rows) "
        "VALUES (0, '--', 1700000000, '127.0.0.0/24', 0, 0) RETURNING id) " + std::string(SEED_COLUMNS) +
            seedSelect("decode(lpad(to_hex(i), 32, '0'), 'hex')", "'Seed' || lpad(i::text, 7, '0')", now) +
            "u.id FROM u, generate_series(" + std::to_string(from + 1) + "::bigint, " + std::to_string(to) +
            ") i",
        &bOk, database);
    if (bOk)
        cluster.query("VACUUM ANALYZE score_rows", &bOk, database);
    if (!bOk)
        std::fprintf(stderr, "bench_server: seeding PostgreSQL failed: %s\n", said.c_str());
    return bOk;
}

std::string base64Url(const std::string& bytes) {
    static const char DIGITS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    unsigned bits = 0;
    int count = 0;
    for (unsigned char c : bytes) {
        bits = bits << 8 | c;
        count += 8;
        while (count >= 6) {
            out += DIGITS[bits >> (count - 6) & 63];
            count -= 6;
        }
    }
    if (count > 0)
        out += DIGITS[bits << (6 - count) & 63];
    return out;
}

// The table requests of many players, each on their own page: one in four
// the first page of one of the 81 tables (period, country, difficulty),
// the others a page after or before a seeded row's place, or about a
// seeded name, on one of those tables. Only the first pages repeat, so the
// mix, not a repeat of one URL, sets how often the page cache can answer:
// at most the share of requests that ask for a page asked for before (the
// rate the mix gives, returned in repeated).
std::vector<std::string> tableMix(long long rows, long long now, int count, double& repeated) {
    static const char* const PERIODS[] = {"", "period=month", "period=week"};
    static const char* const COUNTRIES[] = {"", "country=DE", "country=FR", "country=IT", "country=ES",
                                            "country=GB", "country=US", "country=--", "country=SE"};
    static const char* const DIFFICULTIES[] = {"", "difficulty=0", "difficulty=1"};
    std::vector<std::string> paths;
    std::set<std::string> seen;
    int repeats = 0;
    std::uint64_t state = 0x9e3779b97f4a7c15ull;
    for (int n = 0; n < count; ++n) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        const std::uint64_t table = state % 81;
        std::string query;
        for (const char* part : {PERIODS[table % 3], COUNTRIES[table / 3 % 9], DIFFICULTIES[table / 27]})
            if (*part)
                query += (query.empty() ? "" : "&") + std::string(part);
        const SeedRow row = seedRow(1 + static_cast<long long>(state >> 20) % rows, now);
        const std::string cursor = base64Url(std::to_string(row.score) + "." + std::to_string(row.wave) + "." +
                                             std::to_string(row.time) + "." + std::to_string(row.installId) + "." +
                                             row.name);
        std::string extra;
        switch (n % 4) {
        case 0: break;
        case 1: extra = "after=" + cursor; break;
        case 2: extra = "before=" + cursor; break;
        default: extra = "around=" + row.name; break;
        }
        if (!extra.empty())
            query += (query.empty() ? "" : "&") + extra;
        const std::string path = "/qzr/highscoretable.php" + (query.empty() ? "" : "?" + query);
        repeats += seen.insert(path).second ? 0 : 1;
        paths.push_back(path);
    }
    repeated = count ? static_cast<double>(repeats) / count : 0;
    return paths;
}

} // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    // "upload" or "table" runs that line alone.
    const std::string only = argc > 1 ? argv[1] : "";
    if (!only.empty() && only != "upload" && only != "table") {
        std::fprintf(stderr, "usage: bench_server [upload|table]\n");
        return 2;
    }
    if (access(wrkPath().c_str(), X_OK) != 0) {
        std::fprintf(stderr, "bench_server: wrk is not installed (scripts/install-deps.sh --bench installs it)\n");
        return 1;
    }
    uid_t uid = getuid();
    gid_t gid = getgid();
    if (geteuid() == 0) {
        const passwd* nobody = getpwnam("nobody");
        if (!nobody) {
            std::fprintf(stderr, "bench_server: running as root and there is no account nobody to run the server\n");
            return 1;
        }
        uid = nobody->pw_uid;
        gid = nobody->pw_gid;
    }
    const DataFolder scratch(getuid(), getgid());
    Forms forms{(scratch.path / "forms.bin").string(), "", "", "", ""};
    {
        const std::string said =
            capture({ownFolder() + "/tovmira-upload-bodies", std::to_string(UPLOAD_ROWS), forms.path});
        char length[32] = {}, at[32] = {}, rowAt[32] = {}, rows[32] = {};
        if (std::sscanf(said.c_str(), "FORM length=%31s install-id-at=%31s row-at=%31s rows=%31s", length, at, rowAt,
                        rows) != 4) {
            std::fprintf(stderr, "bench_server: no upload forms: %s\n", said.c_str());
            return 1;
        }
        forms.length = length;
        forms.installIdAt = at;
        forms.rowAt = rowAt;
        forms.rows = rows;
    }
    chmod(scratch.path.c_str(), 0755);
    chmod(forms.path.c_str(), 0644);

    testsupport::PostgresCluster cluster;
    if (!cluster.ready()) {
        std::fprintf(stderr, "bench_server: no PostgreSQL cluster: %s%s\n", cluster.whyNot.c_str(),
                     cluster.error.c_str());
        return 1;
    }

    // server-upload
    const std::string floorPage = (scratch.path / "page.html").string();
    std::ofstream(floorPage) << "<!DOCTYPE html><title>floor</title>\n";
    std::vector<double> floorRate, sqliteRate, pgRate, pg2Rate, sqliteRatio, pgRatio, pg2Ratio, p50, p99, idleP99,
        pgP99;
    long long nextId = 1;
    bool bValid = true;
    for (int round = 0; round < (only == "table" ? 0 : ROUNDS); ++round) {
        {
            double faster = 0;
            for (const char* program : FLOORS) {
                Floor floor(floorPage, program);
                const Uploads f = upload(floor.port, forms, nextId);
                nextId += f.ok + 1000000;
                std::fprintf(stderr, "bench_server: %s %.0f uploads/s\n", program, f.rate);
                faster = std::max(faster, f.rate);
                bValid = bValid && f.bValid;
            }
            floorRate.push_back(faster);
        }
        {
            DataFolder data(uid, gid);
            Server server("", data);
            const Uploads s = upload(server.port, forms, nextId);
            nextId += s.ok + 1000000;
            sqliteRate.push_back(s.rate);
            p50.push_back(s.p50Ms);
            p99.push_back(s.p99Ms);
            bValid = bValid && s.bValid && server.bUp;
            // Requests still in flight when wrk stops are stored but not counted.
            if (const long long rows = sqliteRows(data); rows < s.ok || rows > s.ok + CONNECTIONS) {
                std::fprintf(stderr, "bench_server: %lld uploads answered 200, %lld rows stored\n", s.ok, rows);
                bValid = false;
            }
        }
        {
            // The same on a fresh store of its own (the upload's cost grows
            // with the rows), with 1,000 idle connections held open.
            DataFolder data(uid, gid);
            Server server("", data);
            IdleConnections idle(server.port, IDLE_CONNECTIONS);
            const Uploads busy = upload(server.port, forms, nextId);
            nextId += busy.ok + 1000000;
            idleP99.push_back(busy.p99Ms);
            bValid = bValid && busy.bValid;
            if (static_cast<int>(idle.sockets.size()) != IDLE_CONNECTIONS)
                std::fprintf(stderr, "bench_server: only %zu idle connections were opened\n", idle.sockets.size());
        }
        {
            const std::string database = "bench" + std::to_string(round);
            bool ok = false;
            cluster.query("CREATE DATABASE " + database, &ok, "postgres");
            DataFolder data(uid, gid);
            Server server(cluster.url(database), data);
            const Uploads s = upload(server.port, forms, nextId);
            nextId += s.ok + 1000000;
            pgRate.push_back(s.rate);
            pgP99.push_back(s.p99Ms);
            bValid = bValid && s.bValid && server.bUp && ok;
            const std::string rows = cluster.query("SELECT count(*) FROM score_rows", nullptr, database);
            if (std::atoll(rows.c_str()) < s.ok || std::atoll(rows.c_str()) > s.ok + CONNECTIONS) {
                std::fprintf(stderr, "bench_server: %lld uploads answered 200, %s rows stored in PostgreSQL\n", s.ok,
                             rows.c_str());
                bValid = false;
            }
        }
        {
            // Two servers on one database, each sent half the connections
            // (the benchmark's own round robin) and half the signed rows
            // (the same row sent to both would be one row, and a wait on
            // the other's insert of it), their rates added.
            const std::string database = "benchtwo" + std::to_string(round);
            bool ok = false;
            cluster.query("CREATE DATABASE " + database, &ok, "postgres");
            DataFolder dataA(uid, gid), dataB(uid, gid);
            Server a(cluster.url(database), dataA);
            Server b(cluster.url(database), dataB);
            auto half = [&](int port, long long first, int firstRow) {
                return std::async(std::launch::async, [&, port, first, firstRow] {
                    return upload(port, forms, first, SECONDS, CONNECTIONS / 2, firstRow);
                });
            };
            auto fromA = half(a.port, nextId, 0);
            auto fromB = half(b.port, nextId + 1000000000, UPLOAD_ROWS / 2);
            const Uploads ua = fromA.get();
            const Uploads ub = fromB.get();
            nextId += ua.ok + 1000000;
            pg2Rate.push_back(ua.rate + ub.rate);
            pgP99.push_back(std::max(ua.p99Ms, ub.p99Ms));
            bValid = bValid && ua.bValid && ub.bValid && a.bUp && b.bUp && ok;
            const long long rows =
                std::atoll(cluster.query("SELECT count(*) FROM score_rows", nullptr, database).c_str());
            if (rows < ua.ok + ub.ok || rows > ua.ok + ub.ok + CONNECTIONS) {
                std::fprintf(stderr, "bench_server: %lld uploads answered 200 by two servers, %lld rows stored\n",
                             ua.ok + ub.ok, rows);
                bValid = false;
            }
        }
        sqliteRatio.push_back(sqliteRate.back() / floorRate.back());
        pgRatio.push_back(pgRate.back() / floorRate.back());
        pg2Ratio.push_back(pg2Rate.back() / floorRate.back());
    }
    spread("server-upload floor (uploads/s)", floorRate);
    spread("server-upload SQLite (uploads/s)", sqliteRate);
    spread("server-upload PostgreSQL (uploads/s)", pgRate);
    spread("server-upload SQLite ratio", sqliteRatio);
    spread("server-upload PostgreSQL, two servers (uploads/s)", pg2Rate);
    spread("server-upload PostgreSQL ratio", pgRatio);
    spread("server-upload PostgreSQL ratio, two servers", pg2Ratio);
    spread("server-upload PostgreSQL p99, one or two servers (ms)", pgP99);
    spread("server-upload SQLite p50 (ms)", p50);
    spread("server-upload SQLite p99 (ms)", p99);
    spread("server-upload SQLite p99 with 1,000 idle connections held (ms)", idleP99);
    if (only != "table")
        std::printf("BENCH server-upload ours=%.0f peer=%.0f unit=uploads/s speedup=%.2f postgresql=%.2f "
                "postgresql2=%.2f p50_ms=%.2f p99_ms=%.2f pg_p99_ms=%.2f\n",
                median(sqliteRate), median(floorRate), median(sqliteRatio), median(pgRatio), median(pg2Ratio),
                median(p50), median(p99), median(pgP99));
    std::fflush(stdout);
    if (only == "upload")
        return bValid ? 0 : 1;

    // server-table: one store of each kind filled to 1,000 rows, measured,
    // then filled on to 1,000,000 and measured again, with the same mix of
    // pages on both.
    const std::string tablePath = "/qzr/highscoretable.php";
    const long long now = static_cast<long long>(std::time(nullptr));
    DataFolder data(uid, gid), pgData(uid, gid);
    const std::string tableDatabase = "benchtable";
    std::map<int, std::vector<double>> ours, postgres, peer, ratio, pgRatioOf;
    long long stored = 0;
    {
        // The stores and their schemas, made by the server itself.
        bool ok = false;
        cluster.query("CREATE DATABASE " + tableDatabase, &ok, "postgres");
        Server server("", data);
        Server pgServer(cluster.url(tableDatabase), pgData);
        bValid = bValid && server.bUp && pgServer.bUp && ok;
    }
    for (int rows : {SMALL_TABLE, LARGE_TABLE}) {
        const auto seedStart = std::chrono::steady_clock::now();
        const bool bSeeded = seedSqlite(data, stored, rows, now) && seedPostgres(cluster, tableDatabase, stored, rows, now);
        std::fprintf(stderr, "bench_server: seeding both stores to %d rows took %.0f s\n", rows,
                     std::chrono::duration<double>(std::chrono::steady_clock::now() - seedStart).count());
        bValid = bValid && bSeeded;
        stored = sqliteRows(data);
        std::fprintf(stderr, "bench_server: the table holds %lld rows\n", stored);
        double repeated = 0;
        const std::vector<std::string> mix = tableMix(rows, now, TABLE_MIX, repeated);
        const std::string mixFile = (scratch.path / "mix.txt").string();
        {
            std::ofstream out(mixFile);
            for (const std::string& path : mix)
                out << path << "\n";
        }
        chmod(mixFile.c_str(), 0644);
        std::fprintf(stderr, "bench_server: the table mix of %d rows: %d requests, %.1f%% of them a page asked for "
                             "before (the page cache's most)\n",
                     rows, TABLE_MIX, 100 * repeated);
        for (int round = 0; round < ROUNDS; ++round) {
            std::string page;
            {
                const auto start = std::chrono::steady_clock::now();
                Server server("", data);
                std::fprintf(stderr, "bench_server: SQLite on %d rows answered with its boards made after %.1f s\n",
                             rows, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
                page = fetch(server.port, tablePath);
                ours[rows].push_back(pages(server.port, tablePath, mixFile));
            }
            {
                const auto start = std::chrono::steady_clock::now();
                Server server(cluster.url(tableDatabase), pgData);
                std::fprintf(stderr,
                             "bench_server: PostgreSQL on %d rows answered with its boards made after %.1f s\n",
                             rows, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
                bValid = bValid && server.bUp;
                postgres[rows].push_back(pages(server.port, tablePath, mixFile));
            }
            const std::string pageFile = (scratch.path / "table.html").string();
            std::ofstream(pageFile, std::ios::binary) << page;
            double faster = 0;
            for (const char* program : FLOORS) {
                Floor floor(pageFile, program);
                const double rate = pages(floor.port, tablePath);
                std::fprintf(stderr, "bench_server: %s %.0f pages/s\n", program, rate);
                faster = std::max(faster, rate);
            }
            peer[rows].push_back(faster);
            ratio[rows].push_back(ours[rows].back() / std::max(1.0, peer[rows].back()));
            pgRatioOf[rows].push_back(postgres[rows].back() / std::max(1.0, peer[rows].back()));
            bValid = bValid && !page.empty();
        }
        const std::string label = rows == SMALL_TABLE ? "1,000 rows" : "1,000,000 rows";
        spread(("server-table SQLite, " + label + ", the mix (pages/s)").c_str(), ours[rows]);
        spread(("server-table PostgreSQL, " + label + ", the mix (pages/s)").c_str(), postgres[rows]);
        spread(("server-table floor with the " + label + " first page (pages/s)").c_str(), peer[rows]);
        spread(("server-table SQLite " + label + " ratio").c_str(), ratio[rows]);
        spread(("server-table PostgreSQL " + label + " ratio").c_str(), pgRatioOf[rows]);
    }
    const double large = median(ratio[LARGE_TABLE]);
    const double small = median(ratio[SMALL_TABLE]);
    std::printf("BENCH server-table ours=%.0f peer=%.0f unit=pages/s speedup=%.2f postgresql=%.2f rows1k=%.2f "
                "growth=%.2f\n",
                median(ours[LARGE_TABLE]), median(peer[LARGE_TABLE]), large, median(pgRatioOf[LARGE_TABLE]), small,
                small > 0 ? large / small : 0);
    return bValid ? 0 : 1;
}
