#pragma once
// The store on PostgreSQL, for several servers on one database: the same
// tables and results as the SQLite store, through a pool of libpq
// connections (PostgresPool). A commit that returned has reached the
// database's write-ahead log on disk (synchronous_commit stays on), so an
// answered upload survives a crash of this server or the database.
//
// The database keeps the rows; the ranked boards live in this server's
// memory (BoardIndex), as on SQLite. They are made from the official rows
// on a thread of their own once the schema is up to date; until they are,
// the boards' reads and the uploads throw StoreUnavailable (503) and
// readiness says why, while everything else answers. The server's own
// committed rows enter the boards at once, before their uploads are
// answered; the rows other servers commit arrive through the change feed:
// a listening connection woken by NOTIFY after their commits, and a look
// every FEED_POLL_MILLISECONDS whether woken or not (a lost notification, a
// connection made again). A look reads the rows whose transaction its new
// snapshot sees and the last one did not, so a row committed out of id
// order is neither missed nor read twice; the database leaves out the
// rows of this server's own transactions that are on the boards already.
// A rank may thus trail another server's rows by the feed's delay, at most
// the poll interval while the database answers.
//
// The notification is not part of an upload's transaction: PostgreSQL
// lets one notifying transaction commit at a time, which would put every
// commit's flush of the log in one line. A thread of its own sends it on a
// connection of its own once commits have returned, at most one every
// NOTIFY_GAP_MILLISECONDS, with this store's token, so that its own feed
// passes it over. It is only a wake-up: it writes no row, and its own
// commit does not wait for the disk.
//
// Uploads go through a group commit: the write threads each take every
// upload waiting and keep them in one statement, one transaction and one
// round trip; each caller is answered once that commit has returned.
// Several write threads commit at once, so the database flushes their
// commits together; a batch that would start while another is in the
// database gathers up to GATHER_MICROSECONDS longer, as the database's
// work for a batch hardly depends on how many uploads it keeps. A batch
// the database refuses is kept again upload by upload, so one bad upload
// fails alone.
//
// Before its first operation the store applies the schema's steps
// (server/store/migrations/postgresql) under a transaction-level advisory lock:
// of several servers started at once, one migrates and the others wait for
// it, then find the schema up to date. While the database is unreachable or
// restarting, each operation throws StoreUnavailable at once or within the
// pool's time limits, and the connections (and, for a server that started
// while the database was away, the migration) are made again when it is
// back.
#include "server/store/BoardIndex.h"
#include "server/store/PostgresPool.h"
#include "server/store/Store.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <semaphore>
#include <shared_mutex>
#include <thread>
#include <unordered_set>
#include <vector>

class PostgresStore : public Store {
public:
    // How often the change feed looks for other servers' rows when no
    // notification woke it.
    static constexpr int FEED_POLL_MILLISECONDS = 1000;
    // The least time between two notifications this store sends.
    static constexpr int NOTIFY_GAP_MILLISECONDS = 50;
    // The most uploads one group commit keeps.
    static constexpr int BATCH_UPLOADS = 256;
    // A batch that gathers while another is in the database goes once this
    // many uploads wait, or after GATHER_MICROSECONDS.
    static constexpr std::size_t GATHER_UPLOADS = 32;
    static constexpr int GATHER_MICROSECONDS = 1000;

    // Connects and migrates, then makes the boards on a thread of its own
    // (bBoards: false for a store that only copies rows in). Throws
    // StoreError when the database's schema is newer than this program's
    // or a step fails; a database that cannot be reached now leaves the
    // reason in startProblem, and the store tries again on later calls.
    explicit PostgresStore(const PostgresPool::Settings& settings, bool bBoards = true);
    ~PostgresStore() override;
    PostgresStore(const PostgresStore&) = delete;
    PostgresStore& operator=(const PostgresStore&) = delete;

    UploadOutcome storeUpload(const Upload& upload) override;
    void countRefusal(const std::string& reason, int rows) override;
    std::vector<RefusalCount> refusalCounts() override;
    std::vector<TableRow> tableRows(const TableQuery& query) override;
    void storeCrashReport(const CrashReport& report) override;
    std::vector<CrashReportSummary> crashReports() override;
    std::optional<CrashReport> crashReport(const std::string& id) override;
    std::int64_t boardSize(const BoardKey& board) override;
    BoardPage boardPage(const BoardKey& board, const std::optional<BoardPosition>& after,
                        const std::optional<BoardPosition>& before, int limit) override;
    std::optional<BoardPage> boardAround(const BoardKey& board, const std::string& name, int limit,
                                         BoardPosition& found) override;
    BoardPage boardNamed(const BoardKey& board, const std::string& name, int limit) override;
    // Once the boards are made, the latest of this server's uploads and of
    // those the feed last saw, with no round trip.
    std::int64_t lastUploadTime() override;
    RemovalOutcome removeRows(const RowRemoval& removal, std::int64_t now) override;
    bool blockInstall(std::uint32_t installId, const std::string& reason, std::int64_t now) override;
    bool unblockInstall(std::uint32_t installId) override;
    PruneOutcome pruneCrashReports(std::int64_t before) override;
    bool ping() override;
    std::array<std::uint8_t, 16> cursorKey() override;
    std::string readiness() override;
    // The count of row batches that entered this server's boards (its own
    // commits and the feed's looks that found rows), with the database's
    // snapshot the feed last read: it moves with any server's write, and
    // while the boards stay it stays, whatever the database does.
    std::string version() override;

    // The schema version the database records.
    int schemaVersion();
    // Waits until the boards are made; false when that did not happen
    // within the time.
    bool waitForBoards(std::chrono::milliseconds time);
    // Official rows that entered the boards, each once (own and others').
    std::int64_t rowsEntered();
    // The boards' entries together, and how many boards there are.
    std::int64_t boardEntries();
    std::int64_t boardCount();
    // Reads every official row in the order of their ids into boards,
    // inside the caller's transaction.
    static void readBoards(PostgresPool::Lease& lease, BoardIndex& boards, std::int64_t* rows = nullptr);

    // The key of the advisory lock that migrations hold ("tovm").
    static constexpr std::int64_t MIGRATION_LOCK = 0x746f766d;
    // The channel the uploads notify at commit.
    static constexpr char FEED_CHANNEL[] = "score_rows";

    std::string startProblem;

private:
    using Lease = PostgresPool::Lease;

    // A snapshot of the database as pg_current_snapshot() gives it: every
    // transaction below xmin has ended, none from xmax on had begun, and
    // those in running had not ended.
    struct Snapshot {
        std::uint64_t xmin = 0;
        std::uint64_t xmax = 0;
        std::vector<std::uint64_t> running;
        std::string text;
        static Snapshot parse(const std::string& text);
        // Whether a transaction's writes are seen in it (once committed).
        bool sees(std::uint64_t xid) const;
    };

    struct PendingUpload {
        const Upload* upload;
        UploadOutcome outcome;
        std::exception_ptr error;
        std::binary_semaphore done{0};
    };

    // Runs work inside one transaction on a leased connection; commits when
    // it returns, rolls back when it throws. A connection the database
    // closed while it lay idle is found by the lease and made again, so a
    // restart costs a request nothing once the database is back.
    void transaction(const std::function<void(Lease&)>& work);
    void run(const char* begin, const std::function<void(Lease&)>& work);
    // Migrates once, before the first operation; throws StoreUnavailable
    // while that cannot be done. A failed try is not repeated for a second,
    // and a call that finds another thread migrating does not wait for it:
    // with the database away, each request gets its 503 at once.
    void ready();
    void migrate();
    // Throws StoreUnavailable while the boards are being made.
    void boardsReady();

    // The group commit: keeps batch (one statement, one transaction), and
    // enters the new official rows into the boards before it returns.
    void writeLoop();
    void keepBatch(const std::vector<PendingUpload*>& batch);
    // Makes the boards, then follows the feed until the store closes.
    void feedLoop();
    void buildBoards();
    // One look: the rows committed since the snapshot last read.
    void catchUp(Lease& lease);
    // Sends the notification after commits that kept rows.
    void notifyLoop();
    void notifyOthers();
    bool closing();
    // Moves lastUpload up to time (never down).
    void noteUploadTime(std::int64_t time);
    void noteUploadTime(const PostgresPool::Result& last);
    void sleepFor(std::chrono::milliseconds time);

    PostgresPool pool;
    // Read once, after the migration that makes it.
    std::mutex cursorKeyMutex;
    std::optional<std::array<std::uint8_t, 16>> cursorKeyBytes;
    std::atomic<bool> bCursorKeyRead{false}; // set once cursorKeyBytes is, never cleared
    // The last removal the boards have taken (the feed's thread alone).
    std::int64_t removalsSeen = 0;
    std::atomic<bool> bMigrated{false};
    std::mutex migrating;
    std::chrono::steady_clock::time_point lastTry{};

    // The write threads' connections, one each.
    PostgresPool writePool;
    std::mutex writeMutex;
    std::condition_variable writeWanted;
    std::vector<PendingUpload*> waitingUploads;
    int batchesInFlight = 0;
    bool bWritesClosing = false;
    std::vector<std::thread> writeThreads;

    // Guards the boards, the feed's snapshot and the rows entered ahead.
    std::shared_mutex boardsMutex;
    BoardIndex boards;
    std::atomic<bool> bBoardsMade{false};
    std::string boardProblem = "the boards are being made";
    Snapshot feedSnapshot;
    // This server's transactions whose rows entered the boards before the
    // feed's snapshot saw them; the feed passes their rows over, and
    // forgets them once its snapshot sees them.
    std::unordered_set<std::uint64_t> ownTransactions;
    std::int64_t entered = 0;
    std::uint64_t batchesEntered = 0;
    std::atomic<std::int64_t> lastUpload{0};

    PostgresPool feedPool;
    std::mutex feedMutex;
    std::condition_variable feedWake;
    bool bClosing = false;
    std::thread feedThread;

    // The payload of this store's notifications, unlike any other store's.
    std::string feedToken;
    PostgresPool notifyPool;
    std::mutex notifyMutex;
    std::condition_variable notifyWanted;
    bool bNotifyWanted = false;
    bool bNotifyClosing = false;
    std::thread notifyThread;
};
