#pragma once
// What the score server keeps, behind one small interface so that another
// database can stand in for the embedded one: the uploads and their rows,
// the counts of refused rows, and the crash reports. The handlers call it
// and nothing else of the storage.
//
// Every operation may be called from any thread at any time, several at
// once; each is one transaction, durable when the call returns (the server
// answers a client only after that). A failure of the database itself
// throws StoreError; the store stays usable for the next call.
#include "server/pages/BoardTypes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One checked high-score row on its way in. identity tells two rows apart:
// the tag of a signed row, which is the row whatever install or country
// sends it, or a digest of the whole row for an unsigned one (whose tags
// are all alike), which tells two rows of one install apart.
struct StoredRow {
    std::array<std::uint8_t, 16> identity{};
    std::string name;
    std::int32_t score = 0;
    std::int32_t wave = 0;
    std::int32_t difficulty = 0;
    std::int64_t time = 0;
    bool bOfficial = false;
};

// One accepted upload: who sent it (the install, its country, the client's
// network with the host part cut off) and when, and its rows to keep.
struct Upload {
    std::uint32_t installId = 0;
    std::string country; // two letters, "--" for none
    std::int64_t time = 0;
    std::string clientNetwork;
    std::vector<StoredRow> rows;
};

// A row's place among the official rows, best score first: 1 + the number
// of official rows with a higher score, world-wide and in the row's
// country, and how many official rows there are in each.
struct RowRanks {
    std::int64_t world = 0;
    std::int64_t worldCount = 0;
    std::int64_t country = 0;
    std::int64_t countryCount = 0;
};

struct UploadOutcome {
    int newRows = 0;
    int newOfficialRows = 0; // of newRows
    int knownRows = 0;       // stored before (a signed row by any install, an unsigned one by this)
    // The upload's best official row (new or known) and its ranks, when it has one.
    std::optional<StoredRow> best;
    RowRanks bestRanks;
    // Whose entry bestRanks place: the upload's install and country, or for
    // a signed row another install sent first, that install and its country.
    std::uint32_t bestInstall = 0;
    std::string bestCountry;
    // The install is blocked (block-install): nothing of the upload was kept.
    bool bBlocked = false;
};

// The rows remove-rows takes out: those of one install id, or of one name
// (byte for byte, case and all).
struct RowRemoval {
    std::optional<std::uint32_t> installId;
    std::optional<std::string> name;
};

struct RemovalOutcome {
    std::int64_t rows = 0;
    std::int64_t officialRows = 0; // of rows
    std::int64_t uploads = 0;      // the install's upload records, for an install id
};

struct PruneOutcome {
    std::int64_t reports = 0;
    std::int64_t files = 0;
    std::int64_t bytes = 0;
    std::int64_t reportsLeft = 0;
};

// Official rows for a table, best first; a filter left empty takes all.
struct TableQuery {
    std::optional<std::string> country;
    std::optional<int> difficulty;
    int limit = 100;
};

struct TableRow {
    std::string name;
    std::int32_t score = 0;
    std::int32_t wave = 0;
    std::int32_t difficulty = 0;
    std::string country;
    std::int64_t time = 0;
};

// The kept counts of one refusal reason.
struct RefusalCount {
    std::string reason;
    std::int64_t rows = 0;
    std::int64_t uploads = 0;
};

struct CrashFile {
    std::string name; // crash.log, crash.jpg or crash.net
    std::string data;
};

struct CrashReport {
    std::string id;
    std::int64_t time = 0;
    std::string version;
    std::vector<CrashFile> files;
};

// A report as the listing shows it: its files' names and sizes, not their bytes.
struct CrashReportSummary {
    std::string id;
    std::int64_t time = 0;
    std::string version;
    std::vector<std::pair<std::string, std::int64_t>> files;
};

class Store {
public:
    virtual ~Store() = default;

    // Keeps the upload and each of its rows not kept before: a signed row
    // once by its identity, with the install and country of its first
    // upload; an unsigned row once per install and identity. Says which
    // were new and ranks the best official one.
    virtual UploadOutcome storeUpload(const Upload& upload) = 0;
    // Adds rows refused for reason (a short fixed word, "forged-tag") and
    // one refused upload to the kept counts.
    virtual void countRefusal(const std::string& reason, int rows) = 0;
    // The kept refusal counts, by reason in its order.
    virtual std::vector<RefusalCount> refusalCounts() = 0;

    // Every official row (not one a player: the boards below are the
    // tables the pages show), for checks and tools; it may read the whole
    // table.
    virtual std::vector<TableRow> tableRows(const TableQuery& query) = 0;

    // Keeps the report under report.id (made by the caller, unique).
    virtual void storeCrashReport(const CrashReport& report) = 0;
    // Every report, oldest first.
    virtual std::vector<CrashReportSummary> crashReports() = 0;
    virtual std::optional<CrashReport> crashReport(const std::string& id) = 0;

    // The ranked boards of the pages (BoardTypes.h): the best official row
    // of each install and name, per period, country and difficulty. Each
    // call costs the same however many rows the store holds.
    virtual std::int64_t boardSize(const BoardKey& board) = 0;
    // Up to limit entries, ranked: the first of the board, or those after
    // or before a position (the position left out).
    virtual BoardPage boardPage(const BoardKey& board, const std::optional<BoardPosition>& after,
                                const std::optional<BoardPosition>& before, int limit) = 0;
    // limit entries about the best entry of a name (case aside), which is
    // set in found; none when the board has nobody of that name.
    virtual std::optional<BoardPage> boardAround(const BoardKey& board, const std::string& name, int limit,
                                                 BoardPosition& found) = 0;
    // The entries of a name (case aside), best first, ranked.
    virtual BoardPage boardNamed(const BoardKey& board, const std::string& name, int limit) = 0;
    // When the store last took an upload (seconds since 1970), 0 before any.
    virtual std::int64_t lastUploadTime() = 0;

    // The operator's commands. removeRows takes the rows (and for an
    // install id its upload records) out of every table and records the
    // removal, so that every server on the store takes the same install's
    // or name's entries out of its boards within its poll interval.
    virtual RemovalOutcome removeRows(const RowRemoval& removal, std::int64_t now) = 0;
    // Blocks an install's uploads (storeUpload then keeps nothing of them);
    // false when it was blocked already, whose reason is then replaced.
    virtual bool blockInstall(std::uint32_t installId, const std::string& reason, std::int64_t now) = 0;
    // false when the install was not blocked.
    virtual bool unblockInstall(std::uint32_t installId) = 0;
    // Takes the crash reports made before time out, with their files.
    virtual PruneOutcome pruneCrashReports(std::int64_t before) = 0;

    // True when the database answers.
    virtual bool ping() = 0;
    // Empty when every call can be answered; else why the boards' reads
    // and the uploads are refused for now (the boards are being made).
    virtual std::string readiness() { return {}; }

    // The key that hides the install ids in paging cursors (ScoreQueries):
    // drawn when the store was made and kept in it, the same for every
    // server on the store and across restarts.
    virtual std::array<std::uint8_t, 16> cursorKey() = 0;

    // A text that is the same between two calls only when no write was
    // committed in between (by this server or, on a shared database, any
    // other): the check of PageCache, so it must cost far less than a page.
    virtual std::string version() = 0;
};
