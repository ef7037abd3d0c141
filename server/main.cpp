// tovmira-server: the game's web server. See ServerOptions.h for its
// command line and DEVELOPERS.md ("The score server") for its parts.
#include "server/commands/CrashReportCommands.h"
#include "server/commands/StoreCommands.h"
#include "server/PrivilegeDrop.h"
#include "server/http/RequestLog.h"
#include "server/http/ScoreServer.h"
#include "server/ServerOptions.h"
#include "server/store/SqliteStore.h"
#include "server/store/PostgresStore.h"
#include "server/store/SqliteBackup.h"
#include "server/store/StoreCopy.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <pthread.h>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int STATUS_FAILED = 1;

// The folder and every missing level above it (0700), like mkdir -p; false
// with the reason when it cannot be made or is not a folder.
bool makeFolders(const std::string& folder, std::string& error) {
    for (std::size_t slash = 1; slash != std::string::npos;) {
        slash = folder.find('/', slash + 1);
        const std::string level = folder.substr(0, slash);
        if (mkdir(level.c_str(), 0700) != 0 && errno != EEXIST) {
            error = "cannot make " + level + ": " + std::strerror(errno);
            return false;
        }
    }
    struct stat status {};
    if (stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        error = folder + " is not a folder";
        return false;
    }
    return true;
}

std::string homeOf(const Account& account, bool bOwnEnvironment) {
    if (const char* home = std::getenv("HOME"); bOwnEnvironment && home && home[0] == '/')
        return home;
    return account.home;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "tovmira-server: %s\n", message.c_str());
    return STATUS_FAILED;
}

PostgresPool::Settings postgresSettings(const ServerOptions& options) {
    PostgresPool::Settings settings;
    settings.url = options.database;
    settings.size = options.limits.databaseConnections;
    return settings;
}

// A command on the store; for crash-report ID the report looked up (written
// out after, outside the store's owner's ids), and -1.
int storeCommand(Store& store, const ServerOptions& options, std::optional<CrashReport>& report) {
    const std::int64_t now = std::time(nullptr);
    switch (options.action) {
    case ServerOptions::LIST_CRASH_REPORTS:
        return CrashReportCommands::list(store, stdout);
    case ServerOptions::REMOVE_ROWS:
        return StoreCommands::removeRows(store, RowRemoval{options.installId, options.name}, now, stdout);
    case ServerOptions::BLOCK_INSTALL:
        return StoreCommands::blockInstall(store, *options.installId, options.reason, now, stdout);
    case ServerOptions::UNBLOCK_INSTALL:
        return StoreCommands::unblockInstall(store, *options.installId, stdout);
    case ServerOptions::PRUNE_CRASH_REPORTS:
        return StoreCommands::pruneCrashReports(store, options.olderThanDays, now, stdout);
    default:
        report = CrashReportCommands::find(store, options.crashReportId);
        return -1;
    }
}

// The data folder held for as long as the descriptor stays open (as a
// server holds it while it serves); -1 when another process holds it.
int holdFolder(const std::string& folder) {
    const int held = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (held >= 0 && flock(held, LOCK_EX | LOCK_NB) != 0) {
        close(held);
        return -1;
    }
    return held;
}

// backup of the SQLite store: read as the folder's owner, written as the operator.
int backupCommand(const std::string& folder, const std::string& target) {
    SqliteBackup backup;
    std::string error;
    {
        BorrowedOwner owner(folder);
        if (!backup.open(folder, error))
            return fail(error);
    }
    const bool bCopied = backup.copyTo(target, stdout, error);
    {
        BorrowedOwner owner(folder);
        backup.close();
    }
    return bCopied ? 0 : fail("backup: " + error);
}

int writeReport(const std::optional<CrashReport>& report, const ServerOptions& options) {
    if (!report)
        return fail("no crash report '" + options.crashReportId + "'");
    return CrashReportCommands::writeOut(*report, options.outFolder, stdout, stderr);
}

// The crash report commands on a PostgreSQL store.
int runPostgresCommand(const ServerOptions& options) {
    std::optional<CrashReport> report;
    try {
        // A command reads and writes the rows; the boards are the servers'.
        PostgresStore store(postgresSettings(options), false);
        if (!store.startProblem.empty())
            return fail(store.startProblem);
        if (const int status = storeCommand(store, options, report); status >= 0)
            return status;
    } catch (const StoreError& error) {
        return fail(error.what());
    }
    return writeReport(report, options);
}

int runCommand(const ServerOptions& options) {
    if (!options.database.empty() && options.action == ServerOptions::BACKUP)
        return StoreCommands::postgresBackup(options.database, stderr);
    if (!options.database.empty() && options.action != ServerOptions::MIGRATE_TO)
        return runPostgresCommand(options);
    const std::string folder = options.dataFolder(homeOf(PrivilegeDrop::current(), true), true);
    if (folder.empty())
        return fail("no data folder: give --data DIR");
    struct stat status {};
    if (stat((folder + "/" + SqliteStore::FILE_NAME).c_str(), &status) != 0)
        return fail("no store in " + folder);
    if (options.action == ServerOptions::MIGRATE_TO) {
        // Uploads a server takes after the copy would never reach
        // PostgreSQL: the copy waits for no server, and lets none start.
        const int held = holdFolder(folder);
        if (held < 0)
            return fail("migrate-to: the data folder " + folder +
                        " is served by a running tovmira-server; stop it first (sudo systemctl stop "
                        "tovmira-server), then copy");
        BorrowedOwner owner(folder);
        const int status = StoreCopy::sqliteToPostgres(folder, options.database, stdout, stderr);
        close(held);
        return status;
    }
    if (options.action == ServerOptions::BACKUP)
        return backupCommand(folder, options.outFolder);
    std::optional<CrashReport> report;
    {
        // The database's own files stay its owner's, also when root asks.
        BorrowedOwner owner(folder);
        try {
            SqliteStore store(folder, 1);
            if (const int status = storeCommand(store, options, report); status >= 0)
                return status;
        } catch (const StoreError& error) {
            return fail(error.what());
        }
    }
    return writeReport(report, options);
}

ServerSettings settingsOf(const ServerOptions& options) {
    ServerSettings settings;
    settings.limits = options.limits;
    settings.tagKey = options.tagKey;
    settings.trustedProxies = options.trustedProxies;
    settings.tlsCert = options.tlsCert;
    settings.tlsKey = options.tlsKey;
    return settings;
}

// SIGHUP: the command line and its --config file read again; what can
// change without a new listener is taken (the certificate and key, the
// rate limit, the trusted proxies), the rest waits for a restart.
void reload(ScoreServer& server, const std::vector<std::string>& words) {
    const ServerOptions renewed = ServerOptions::parse(words);
    if (renewed.action != ServerOptions::SERVE) {
        RequestLog::note("reload on SIGHUP: the settings cannot be read (" + renewed.problem +
                         "); serving on with the ones in use");
        return;
    }
    std::string error;
    if (server.reload(settingsOf(renewed), error))
        RequestLog::note("reloaded on SIGHUP: the TLS certificate and key, the rate limit and the trusted proxies");
    else
        RequestLog::note("reload on SIGHUP: " + error +
                         "; the certificate in use stays, the rate limit and the trusted proxies are taken");
}

int serve(const ServerOptions& options, const std::vector<std::string>& words) {
    std::optional<Account> account;
    if (!options.user.empty()) {
        std::string error;
        account = PrivilegeDrop::lookup(options.user, error);
        if (!account)
            return fail(error);
    } else if (PrivilegeDrop::isRoot()) {
        return fail("will not serve as root: give --user NAME, an account of its own, and it binds the port as "
                    "root and then serves as NAME");
    }

    // The signals that end the server, and SIGHUP that reloads it, are
    // taken by this thread alone, with sigwait; every thread made from here
    // on inherits the mask.
    sigset_t stopping;
    sigemptyset(&stopping);
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGUSR1})
        sigaddset(&stopping, signal);
    pthread_sigmask(SIG_BLOCK, &stopping, nullptr);

    ScoreServer server(settingsOf(options));
    std::string error;
    if (!server.bind(options.host, options.port, error))
        return fail(error);
    if (account && !PrivilegeDrop::switchTo(*account, error))
        return fail(error);

    std::unique_ptr<Store> store;
    std::string where;
    if (!options.database.empty()) {
        try {
            auto postgres = std::make_unique<PostgresStore>(postgresSettings(options));
            if (!postgres->startProblem.empty())
                RequestLog::note("store: " + postgres->startProblem + "; answering 503 until it can be reached");
            store = std::move(postgres);
        } catch (const StoreError& storeError) {
            return fail(storeError.what());
        }
        where = "store in " + PostgresPool::withoutPassword(options.database);
    } else {
        const bool bOwnEnvironment = !account;
        const std::string folder = options.dataFolder(
            homeOf(account.value_or(PrivilegeDrop::current()), bOwnEnvironment), bOwnEnvironment);
        if (folder.empty())
            return fail("no data folder: give --data DIR");
        if (!makeFolders(folder, error))
            return fail(error);
        // The store's boards live in this process's memory, so a second
        // server on the same file would never show the first one's rows:
        // the folder is held for as long as this server runs (the kernel
        // lets go when the process ends, however it ends).
        if (holdFolder(folder) < 0)
            return fail("the data folder " + folder +
                        " is served by another tovmira-server already: one SQLite store serves one server "
                        "(several servers share a PostgreSQL database, --database)");
        try {
            store = std::make_unique<SqliteStore>(folder, options.limits.databaseConnections);
        } catch (const StoreError& storeError) {
            return fail(storeError.what());
        }
        where = "data in " + folder;
    }

    const bool bV6 = options.host.find(':') != std::string::npos;
    RequestLog::note("serving on " + (bV6 ? "[" + options.host + "]" : options.host) + ":" +
                     std::to_string(server.port()) + (options.tlsCert.empty() ? "" : " (HTTPS)") + ", " + where);
    bool bServed = true;
    std::thread serving([&] {
        bServed = server.serve(*store);
        // Wakes the main thread when the server ends on its own.
        kill(getpid(), SIGUSR1);
    });
    int signal = 0;
    for (;;) {
        sigwait(&stopping, &signal);
        if (signal != SIGHUP)
            break;
        reload(server, words);
    }
    if (signal != SIGUSR1)
        RequestLog::note(std::string("stopping on ") + sigabbrev_np(signal) + ", after the requests in hand");
    server.stop();
    serving.join();
    if (!bServed)
        return fail("the listening socket failed");
    RequestLog::note("stopped");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const ServerOptions options = ServerOptions::parse(std::vector<std::string>(argv + 1, argv + argc));
    switch (options.action) {
    case ServerOptions::HELP:
    case ServerOptions::VERSION:
    case ServerOptions::BAD_USAGE:
        return options.answer(stdout, stderr);
    default:
        break;
    }
    // What the server makes is its user's alone; a client that goes away
    // mid-answer is an error of that write, not a signal.
    umask(077);
    std::signal(SIGPIPE, SIG_IGN);
    // A connection is a descriptor: take all the system allows (a service
    // starts with a soft limit of 1024, below the workers' count).
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    if (options.isCommand())
        return runCommand(options);
    return serve(options, std::vector<std::string>(argv + 1, argv + argc));
}
