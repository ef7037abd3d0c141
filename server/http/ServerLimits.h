#pragma once
// Every limit of the score server, each a named setting, with its default
// here and nowhere else: body sizes, time-outs, the connection pool and the
// connection caps and the rate limit. ServerOptions fills the ones an operator may set from the
// command line and the configuration file; the rest keep these values.
#include <cstddef>
#include <cstdint>

struct ServerLimits {
    // Bodies. The form around the game's fields (boundaries, part headers)
    // takes a few hundred bytes; FORM_OVERHEAD leaves room for it.
    static constexpr std::size_t FORM_OVERHEAD = 4096;
    static constexpr std::size_t CRASH_LOG_MAX = 1u << 20;
    static constexpr std::size_t CRASH_SCREENSHOT_MAX = 2u << 20;
    static constexpr std::size_t CRASH_NET_TRAFFIC_MAX = 1u << 20;
    // A text field of the network test and the crash report (gameName, gameVersion).
    static constexpr std::size_t TEXT_FIELD_MAX = 64;

    std::size_t uploadBodyMax = 864 + FORM_OVERHEAD;
    std::size_t netTestBodyMax = FORM_OVERHEAD;
    std::size_t crashReportBodyMax = CRASH_LOG_MAX + CRASH_SCREENSHOT_MAX + CRASH_NET_TRAFFIC_MAX + FORM_OVERHEAD;
    // Pages and the other GET paths take no body.
    std::size_t pageBodyMax = 0;

    // Seconds: the whole head of a request from its first byte, and its
    // whole body from its head (past either it is answered 408 and closed);
    // the whole of a reply, for the client to take it.
    int readTimeoutSeconds = 10;
    int writeTimeoutSeconds = 10;
    // Seconds a connection may stay silent before a request begins (its
    // first one, or the next one it keeps the connection for); then it is
    // closed.
    int idleSeconds = 5;
    // How many requests one connection may carry (HTTP/1.1 keep-alive);
    // a refusal closes it whatever this says.
    int keepAliveRequests = 100;
    // The request line, the header block (request line included) and its
    // count of header lines: past them 414, 431, 431.
    static constexpr std::size_t REQUEST_LINE_MAX = 8192;
    static constexpr std::size_t HEADER_BYTES_MAX = 16384;
    static constexpr int HEADER_LINES_MAX = 100;

    // Open connections (--max-connections), and from one client address
    // (--max-connections-per-client: IPv4, or the /64 of IPv6; a trusted
    // proxy counts toward the whole only). A connection past either is
    // closed at once. An open connection costs its buffers (some 20 KB),
    // not a thread.
    int maxConnections = 4096;
    int maxConnectionsPerClient = 256;

    // The threads that run the handlers (they may wait on the store), and
    // the requests that may wait for one; past that a request is answered
    // 503 at once.
    int workerThreads = 64;
    int waitingRequests = 1024;

    // Connections to the store's database (--pool-size), shared by the
    // workers: PostgreSQL's pool, or SQLite's readers beside its one
    // writer. A request to PostgreSQL waits at most DATABASE_WAIT for a free one, a new
    // connection at most DATABASE_CONNECT, a statement at most
    // DATABASE_STATEMENT, and past any of them it is answered 503 with
    // Retry-After.
    int databaseConnections = 16;
    static constexpr int DATABASE_WAIT_MILLISECONDS = 2000;
    static constexpr int DATABASE_CONNECT_MILLISECONDS = 2000;
    static constexpr int DATABASE_STATEMENT_MILLISECONDS = 5000;

    // Requests a minute from one address (IPv4, or the /64 of an IPv6
    // address); 0 turns the limit off. /healthz and /metrics are not counted.
    int rateLimitPerMinute = 60;

    // How far a row's time may lie ahead of the server's clock.
    static constexpr std::int64_t FUTURE_ROW_SLACK_SECONDS = 24 * 60 * 60;
    // The earliest time a row may have: 2000-01-01 00:00:00 UTC, before the
    // game's first version, so no game was ever played earlier.
    static constexpr std::int64_t EARLIEST_ROW_TIME = 946684800;
    // Rows shown by the table page.
    static constexpr int TABLE_ROWS = 100;
    // Milliseconds a statement waits for the store's write lock.
    static constexpr int STORE_BUSY_MILLISECONDS = 5000;
};
