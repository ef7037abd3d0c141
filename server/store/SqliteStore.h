#pragma once
// The embedded store: one SQLite database, DATA/scores.sqlite, in WAL
// mode. The schema comes from the embedded migrations (Migrations.h), its
// version in PRAGMA user_version. Every statement binds its values. A pool
// of connections, one per caller at a time, lets reads run beside the one
// writer. This server is the file's one user: the ranked boards live in
// its memory (BoardIndex), made from the rows when the store opens.
//
// Every write goes through one connection of its own, in batches (a group
// commit): the write thread takes every write waiting and runs them in one
// transaction, each in a savepoint of its own (a write that fails is undone
// alone), and commits. Two threads then take the committed batch while the
// write thread runs the next one: the sync thread syncs the log once for
// every batch committed since its last sync (SqliteLog), and the boards
// thread enters the batch's rows into the boards, batch after batch in the
// order they were committed. A batch's callers are answered once both are
// done with it. So no call returns before its write is on the disk: an
// upload answered 200 survives a kill of the server and a loss of power,
// and the uploads of many clients at once cost one fsync, which overlaps
// the next batch's work, as does their boards' work.
#include "server/store/SqliteLog.h"
#include "server/store/Store.h"
#include "server/store/BoardIndex.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <semaphore>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

struct sqlite3;

class SqliteStore : public Store {
public:
    static constexpr char FILE_NAME[] = "scores.sqlite";

    // Opens folder/FILE_NAME (made when missing), brings its schema up to
    // date and opens connections connections. Throws StoreError (a schema
    // newer than this program's is one).
    SqliteStore(const std::string& folder, int connections);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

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
    std::int64_t lastUploadTime() override;
    RemovalOutcome removeRows(const RowRemoval& removal, std::int64_t now) override;
    bool blockInstall(std::uint32_t installId, const std::string& reason, std::int64_t now) override;
    bool unblockInstall(std::uint32_t installId) override;
    PruneOutcome pruneCrashReports(std::int64_t before) override;
    bool ping() override;
    std::array<std::uint8_t, 16> cursorKey() override;
    // The count of batches committed and in the boards: this server is the
    // file's one writer.
    std::string version() override;

    // The schema version the database records.
    int schemaVersion();

    // Takes the entries of the removals recorded since the last call (by
    // remove-rows, from another process) off the boards, and enters again
    // the rows of those installs and names that the store still holds. The
    // poll thread calls it every REMOVAL_POLL; any thread may.
    void applyRemovals();
    static constexpr std::chrono::milliseconds REMOVAL_POLL{1000};
    // The boards' entries together, and how many boards there are.
    std::int64_t boardEntries();
    std::int64_t boardCount();

    class Connection;

private:
    std::array<std::uint8_t, 16> cursorKeyBytes{};
    // A connection taken from the pool for one call.
    class Lease;

    struct PendingWrite {
        const std::function<void(Connection&)>* work;
        const std::function<void()>* committed;
        // Set by the write thread, or by the boards thread when committed
        // threw; the sync thread sets syncFailure alone.
        std::exception_ptr error;
        std::string syncFailure;
        // The sync and the boards: the last of them to finish answers.
        std::atomic<int> stagesLeft{2};
        std::binary_semaphore done{0};
    };
    using Batch = std::vector<PendingWrite*>;
    // Runs work in the next batch; returns once that batch is committed and
    // on the disk, or throws what work threw or why the commit or the sync
    // failed. committed, when given, runs after the commit on the boards
    // thread, holding the boards' lock, before the call returns.
    void write(const std::function<void(Connection&)>& work, const std::function<void()>& committed = {});
    // The write thread runs the batches; the sync thread syncs the log
    // after them, and the boards thread runs their committed calls.
    void writeLoop();
    void syncLoop();
    void boardsLoop();
    void runBatch(const Batch& batch);
    // A stage is done with pending: the caller wakes after the last one.
    // pending is the caller's, gone once it wakes.
    static void stageDone(PendingWrite* pending);

    std::string path;
    std::mutex mutex;
    std::condition_variable released;
    std::vector<std::unique_ptr<Connection>> idle;

    std::unique_ptr<Connection> writer;
    std::mutex writeMutex;
    std::condition_variable writeWanted;
    std::vector<PendingWrite*> waitingWrites;
    bool bWritesClosing = false;
    std::thread writeThread;

    SqliteLog log;
    std::mutex syncMutex;
    std::condition_variable syncWanted;
    Batch syncing; // committed, waiting for the sync
    bool bWritesEnded = false;
    std::thread syncThread;

    std::mutex boardsQueueMutex;
    std::condition_variable boardsWanted;
    std::vector<Batch> boarding; // committed, in order, waiting for the boards
    bool bBoardsEnded = false;
    std::thread boardsThread;
    // Batches whose rows the boards hold, moved by the boards thread.
    std::atomic<std::uint64_t> commits{0};
    // The time of the upload committed last (0 before any), read from the
    // store as it opens and then set by the boards thread in commit order:
    // what a page's Last-Modified says, without a query a page.
    std::atomic<std::int64_t> lastUpload{0};

    // The checkpoints, on a thread and a connection of their own, once the
    // log holds CHECKPOINT_PAGES pages (SQLite's own default mark), while
    // the writer goes on. SQLite starts the log again from its beginning
    // only when a write begins with every page of it copied, which a
    // writer that never rests never lets happen: the log would grow
    // without end, and a log that grows costs every commit new pages of
    // the file and every sync its size too. So once the log holds
    // LOG_RESTART_PAGES more pages than at the last such rest, the writer
    // waits between two batches for one checkpoint, begun after it
    // stopped, and its next batch writes the log from its beginning again
    // (unless a reader still reads an older state; then it goes on). A
    // rest holds up the uploads in hand, so it comes seldom (some 0.5% of
    // uploads wait for one) and lasts at most REST_MAX: past it the writer
    // goes on and the checkpoint finishes beside it.
    static constexpr int CHECKPOINT_PAGES = 1000;
    static constexpr int LOG_RESTART_PAGES = 16384;
    static constexpr std::chrono::milliseconds REST_MAX{100};
    static int logGrew(void* store, sqlite3* db, const char* name, int pages);
    void checkpointLoop();
    // On the write thread: the rest, when the log has grown so far.
    void restartLogWhenLong();
    std::unique_ptr<Connection> checkpointer;
    std::mutex checkpointMutex;
    std::condition_variable checkpointWanted;
    std::condition_variable checkpointDone;
    bool bCheckpointWanted = false;
    bool bCheckpointsEnded = false;
    // Checkpoints asked for by the writer's rests, and the last of them begun and ended.
    std::uint64_t restartsAsked = 0;
    std::uint64_t restartsCheckpointed = 0;
    std::thread checkpointThread;
    // The log's pages after the last commit, and at the writer's last rest
    // (the write thread's alone).
    int logPages = 0;
    int logPagesAtRest = 0;

    // The ranked boards, made from the rows when the store opens and kept
    // up to date by the boards thread after each commit.
    std::shared_mutex boardsMutex;
    BoardIndex boards;

    // The last removal the boards have taken in, and the poll that takes
    // in the next ones.
    std::atomic<std::int64_t> removalsSeen{0};
    void removalLoop();
    std::mutex removalMutex;
    std::condition_variable removalWanted;
    bool bRemovalsEnded = false;
    std::thread removalThread;
};
