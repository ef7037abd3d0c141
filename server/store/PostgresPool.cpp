#include "server/store/PostgresPool.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <unordered_map>

namespace {

// SQLSTATE classes and codes that say the database, not the statement,
// failed: connection exceptions, the server shutting down or starting up,
// too many connections, out of resources, a statement cut off by its
// time-out (the database is too slow to answer now), a serialisation
// failure or deadlock the statement may retry.
bool databaseFailed(const std::string& state) {
    static const char* const STATES[] = {"57P01", "57P02", "57P03", "53300", "53000", "53100",
                                         "53200", "57014", "40001", "40P01", "58000", "58030"};
    if (state.rfind("08", 0) == 0)
        return true;
    return std::find(std::begin(STATES), std::end(STATES), state) != std::end(STATES);
}

std::string firstLine(const char* message) {
    std::string text = message ? message : "";
    const std::size_t end = text.find('\n');
    return end == std::string::npos ? text : text.substr(0, end);
}

} // namespace

struct PostgresPool::Connection {
    explicit Connection(pg_conn* raw) : raw(raw) { PQsetNoticeReceiver(raw, &Connection::noticed, this); }
    ~Connection() { PQfinish(raw); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // A database that shuts down or restarts says FATAL to its idle
    // sessions before it closes them; libpq takes that for a notice and may
    // read the close itself only later, so the connection would still look
    // sound. It is not used again.
    static void noticed(void* self, const PGresult* notice) {
        const char* severity = PQresultErrorField(notice, PG_DIAG_SEVERITY_NONLOCALIZED);
        if (severity && (std::strcmp(severity, "FATAL") == 0 || std::strcmp(severity, "PANIC") == 0))
            static_cast<Connection*>(self)->bClosedByServer = true;
        else
            std::fprintf(stderr, "%s", PQresultErrorMessage(notice));
    }

    pg_conn* raw;
    bool bClosedByServer = false;
    // A statement's text to the name it was prepared under.
    std::unordered_map<std::string, std::string> prepared;
};

PostgresPool::Result& PostgresPool::Result::operator=(Result&& other) noexcept {
    if (this != &other) {
        PQclear(result);
        result = other.result;
        other.result = nullptr;
    }
    return *this;
}

PostgresPool::Result::~Result() { PQclear(result); }

int PostgresPool::Result::rows() const { return result ? PQntuples(result) : 0; }

bool PostgresPool::Result::isNull(int row, int column) const { return PQgetisnull(result, row, column) != 0; }

std::string PostgresPool::Result::text(int row, int column) const {
    return std::string(PQgetvalue(result, row, column), static_cast<std::size_t>(PQgetlength(result, row, column)));
}

std::int64_t PostgresPool::Result::integer(int row, int column) const {
    if (PQfformat(result, column) == 1) {
        // Binary results carry big-endian integers of the column's width.
        const auto* bytes = reinterpret_cast<const unsigned char*>(PQgetvalue(result, row, column));
        const int length = PQgetlength(result, row, column);
        std::uint64_t value = 0;
        for (int i = 0; i < length; ++i)
            value = value << 8 | bytes[i];
        if (length == 4)
            return static_cast<std::int32_t>(value);
        if (length == 2)
            return static_cast<std::int16_t>(value);
        return static_cast<std::int64_t>(value);
    }
    return std::strtoll(PQgetvalue(result, row, column), nullptr, 10);
}

std::string PostgresPool::Result::bytes(int row, int column) const { return text(row, column); }

PostgresPool::Lease::Lease(PostgresPool& pool, std::unique_ptr<Connection> connection)
    : pool(&pool), connection(std::move(connection)) {}

PostgresPool::Lease::Lease(Lease&& other) noexcept
    : pool(other.pool), connection(std::move(other.connection)), bBroken(other.bBroken),
      state(std::move(other.state)) {
    other.pool = nullptr;
}

PostgresPool::Lease::~Lease() {
    if (pool)
        pool->giveBack(std::move(connection), bBroken);
}

pg_conn* PostgresPool::Lease::raw() { return connection->raw; }

PostgresPool::Result PostgresPool::Lease::exec(const std::string& sql, const std::vector<Param>& params,
                                               bool binaryResults) {
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    for (const Param& p : params) {
        values.push_back(p.bNull ? nullptr : p.value.data());
        lengths.push_back(static_cast<int>(p.value.size()));
        formats.push_back(p.bBinary ? 1 : 0);
    }
    pg_conn* c = connection->raw;
    pg_result* raw = nullptr;
    if (params.empty()) {
        raw = PQexecParams(c, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, binaryResults ? 1 : 0);
    } else {
        auto found = connection->prepared.find(sql);
        if (found == connection->prepared.end()) {
            const std::string name = "s" + std::to_string(connection->prepared.size() + 1);
            raw = PQprepare(c, name.c_str(), sql.c_str(), 0, nullptr);
            if (raw && PQresultStatus(raw) == PGRES_COMMAND_OK) {
                PQclear(raw);
                raw = nullptr;
                found = connection->prepared.emplace(sql, name).first;
            }
        }
        if (found != connection->prepared.end())
            raw = PQexecPrepared(c, found->second.c_str(), static_cast<int>(params.size()), values.data(),
                                 lengths.data(), formats.data(), binaryResults ? 1 : 0);
    }
    const ExecStatusType status = raw ? PQresultStatus(raw) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
        state.clear();
        return Result(raw);
    }
    const char* code = raw ? PQresultErrorField(raw, PG_DIAG_SQLSTATE) : nullptr;
    state = code ? code : "";
    const std::string message = firstLine(raw ? PQresultErrorMessage(raw) : PQerrorMessage(c));
    PQclear(raw);
    // A prepared statement that another server's migration made stale (its
    // results changed shape) fails until it is prepared again: on a new
    // connection, after a 503.
    const bool bStale = state == "0A000" || state == "26000";
    if (PQstatus(c) != CONNECTION_OK || state.empty() || databaseFailed(state) || bStale) {
        // A connection that failed this way is not used again; one merely
        // cut off by its time-out may still be inside a transaction.
        bBroken = true;
        throw StoreUnavailable("the database did not answer: " + message);
    }
    throw StoreError("statement failed (" + state + "): " + message);
}

PostgresPool::PostgresPool(Settings settings) : config(std::move(settings)) {
    config.size = std::max(1, config.size);
}

PostgresPool::~PostgresPool() {
    std::lock_guard<std::mutex> lock(mutex);
    idle.clear();
}

std::unique_ptr<PostgresPool::Connection> PostgresPool::connect() {
    const std::string connectSeconds =
        std::to_string(std::max<long long>(1, (config.connectTimeout.count() + 999) / 1000));
    const std::string statementMs = std::to_string(config.statementTimeout.count());
    // Notices (a table that exists already, say) are not for the log.
    const std::string options = "-c client_min_messages=warning -c statement_timeout=" + statementMs +
                                " -c lock_timeout=" + statementMs +
                                " -c idle_in_transaction_session_timeout=" + std::to_string(60000) +
                                (config.sessionOptions.empty() ? "" : " " + config.sessionOptions);
    // Later keywords override what the URL says; the URL is expanded from
    // dbname. Keepalives and the user time-out end a connection to a peer
    // that stopped answering, so no statement waits on it for ever.
    const std::string userTimeout = std::to_string(config.statementTimeout.count());
    const char* keys[] = {"dbname",           "connect_timeout", "options", "application_name", "keepalives",
                          "keepalives_idle",  "tcp_user_timeout", nullptr};
    const char* values[] = {config.url.c_str(), connectSeconds.c_str(), options.c_str(), "tovmira-server", "1",
                            "30",               userTimeout.c_str(),    nullptr};
    pg_conn* c = PQconnectdbParams(keys, values, 1);
    if (!c || PQstatus(c) != CONNECTION_OK) {
        const std::string why = firstLine(c ? PQerrorMessage(c) : "out of memory");
        PQfinish(c);
        throw StoreUnavailable("cannot connect to the database: " + why);
    }
    return std::make_unique<Connection>(c);
}

PostgresPool::Lease PostgresPool::lease() {
    const auto deadline = std::chrono::steady_clock::now() + config.wait;
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        while (!idle.empty()) {
            std::unique_ptr<Connection> connection = std::move(idle.back());
            idle.pop_back();
            // A database that restarted has closed its end: the socket reads
            // its last message (a FATAL, parsed here at once with any
            // notifications, which are dropped) or the end, which this
            // takes in without waiting, and the connection then shows as bad.
            pg_conn* c = connection->raw;
            const bool bRead = PQconsumeInput(c) == 1;
            while (PGnotify* n = PQnotifies(c))
                PQfreemem(n);
            if (bRead && !connection->bClosedByServer && PQstatus(c) == CONNECTION_OK &&
                PQtransactionStatus(c) == PQTRANS_IDLE)
                return Lease(*this, std::move(connection));
            connection.reset();
            --made;
        }
        if (made < config.size) {
            ++made;
            lock.unlock();
            try {
                return Lease(*this, connect());
            } catch (...) {
                lock.lock();
                --made;
                freed.notify_one();
                throw;
            }
        }
        if (freed.wait_until(lock, deadline) == std::cv_status::timeout && idle.empty() && made >= config.size)
            throw StoreUnavailable("every database connection is busy");
    }
}

void PostgresPool::giveBack(std::unique_ptr<Connection> connection, bool bBroken) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        pg_conn* c = connection->raw;
        if (bBroken || PQstatus(c) != CONNECTION_OK || PQtransactionStatus(c) != PQTRANS_IDLE) {
            connection.reset();
            --made;
        } else {
            idle.push_back(std::move(connection));
        }
    }
    freed.notify_one();
}

std::string PostgresPool::withoutPassword(const std::string& url) {
    // postgresql://user:password@host/... and ?password=... both lose it.
    std::string text = url;
    const std::size_t scheme = text.find("://");
    if (scheme != std::string::npos) {
        const std::size_t start = scheme + 3;
        const std::size_t at = text.find('@', start);
        const std::size_t slash = text.find('/', start);
        if (at != std::string::npos && (slash == std::string::npos || at < slash)) {
            const std::size_t colon = text.find(':', start);
            if (colon != std::string::npos && colon < at)
                text.replace(colon + 1, at - colon - 1, "***");
        }
    }
    for (std::size_t at = text.find("password="); at != std::string::npos; at = text.find("password=", at + 1)) {
        const std::size_t end = text.find_first_of("& ", at);
        text.replace(at + 9, (end == std::string::npos ? text.size() : end) - at - 9, "***");
    }
    return text;
}
