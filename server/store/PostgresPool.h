#pragma once
// A fixed number of libpq connections to one PostgreSQL database, shared by
// the request threads. A request leases one for its statements and gives it
// back; a connection that broke (the database restarted, went away, or
// refused us) is closed and made again on a later lease, so the server
// reconnects by itself.
//
// No request waits past its time: a lease waits at most the pool's wait for
// a free connection, a new connection at most the connect time-out, and a
// statement at most the statement time-out (set in the session). Whatever
// cannot be had in that time is StoreUnavailable, which the server answers
// with 503 and Retry-After.
#include "server/http/ServerLimits.h"
#include "server/store/StoreUnavailable.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct pg_conn;
struct pg_result;

class PostgresPool {
    // A libpq connection and the statements prepared on it.
    struct Connection;

public:
    struct Settings {
        // A libpq connection URI (postgresql://user:password@host:port/db?...).
        std::string url;
        int size = ServerLimits{}.databaseConnections;
        std::chrono::milliseconds wait{ServerLimits::DATABASE_WAIT_MILLISECONDS};
        std::chrono::milliseconds connectTimeout{ServerLimits::DATABASE_CONNECT_MILLISECONDS};
        // 0: none (copying a whole store).
        std::chrono::milliseconds statementTimeout{ServerLimits::DATABASE_STATEMENT_MILLISECONDS};
        // More settings for every session, as "-c name=value ..." (the
        // store's own connections for one task set them; never from outside).
        std::string sessionOptions;
    };

    // One result of a statement; frees itself.
    class Result {
    public:
        Result() = default;
        explicit Result(pg_result* result) : result(result) {}
        Result(Result&& other) noexcept : result(other.result) { other.result = nullptr; }
        Result& operator=(Result&& other) noexcept;
        Result(const Result&) = delete;
        Result& operator=(const Result&) = delete;
        ~Result();

        int rows() const;
        bool isNull(int row, int column) const;
        std::string text(int row, int column) const;
        std::int64_t integer(int row, int column) const;
        // A bytea column, sent in binary (Lease::exec with binary results).
        std::string bytes(int row, int column) const;

    private:
        pg_result* result = nullptr;
    };

    // A parameter of a statement: text, or bytes sent in binary (bytea).
    struct Param {
        std::string value;
        bool bBinary = false;
        bool bNull = false;
        static Param of(const std::string& text) { return {text, false, false}; }
        static Param of(std::int64_t number) { return {std::to_string(number), false, false}; }
        static Param of(int number) { return {std::to_string(number), false, false}; }
        static Param binary(const std::string& bytes) { return {bytes, true, false}; }
        static Param null() { return {"", false, true}; }
    };

    // A connection held for one request. Statements that fail because the
    // connection or the database failed throw StoreUnavailable and mark the
    // connection broken; any other failure throws StoreError.
    class Lease {
    public:
        Lease(Lease&& other) noexcept;
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease();

        // One statement with bound parameters ($1, $2, ...). Results come
        // in text form, or all in binary when binaryResults is set. A
        // statement with parameters is prepared on its connection the first
        // time it runs there, and only bound and run after that.
        Result exec(const std::string& sql, const std::vector<Param>& params = {}, bool binaryResults = false);
        // The SQLSTATE of the last statement that failed (for the callers
        // that handle a unique violation, say).
        const std::string& lastState() const { return state; }
        pg_conn* raw();

    private:
        friend class PostgresPool;
        Lease(PostgresPool& pool, std::unique_ptr<Connection> connection);

        PostgresPool* pool;
        std::unique_ptr<Connection> connection;
        bool bBroken = false;
        std::string state;
    };

    explicit PostgresPool(Settings settings);
    PostgresPool(const PostgresPool&) = delete;
    PostgresPool& operator=(const PostgresPool&) = delete;
    ~PostgresPool();

    // A connection: an idle one that is still sound (one the database has
    // closed meanwhile is seen here and made again), or a new one while
    // fewer than size exist. Throws StoreUnavailable when none is free
    // within the wait or none can be made.
    Lease lease();

    // The URL with its password left out, for the log.
    static std::string withoutPassword(const std::string& url);

    const Settings& settings() const { return config; }

private:
    std::unique_ptr<Connection> connect();
    void giveBack(std::unique_ptr<Connection> connection, bool bBroken);

    Settings config;
    std::mutex mutex;
    std::condition_variable freed;
    std::vector<std::unique_ptr<Connection>> idle; // connections free to lease
    int made = 0;               // connections that exist or are being made, idle or leased
};
