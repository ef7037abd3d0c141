#pragma once
// What the command line and the configuration file ask of tovmira-server:
//
//   tovmira-server [--listen HOST:PORT] [--data DIR] [--user NAME]
//                  [--tls-cert FILE --tls-key FILE] [--rate-limit N]
//                  [--trusted-proxy ADDR]... [--tag-key N] [--config FILE]
//                  [--database postgresql://...] [--pool-size N]
//                  [--max-connections N] [--max-connections-per-client N]
//   tovmira-server migrate-to postgresql://... [--data DIR]
//   tovmira-server crash-reports [--data DIR]
//   tovmira-server crash-report ID [--data DIR] --out FOLDER
//   tovmira-server remove-rows --install-id N | --name NAME [--data DIR]
//   tovmira-server block-install N [--reason TEXT] [--data DIR]
//   tovmira-server unblock-install N [--data DIR]
//   tovmira-server prune-crash-reports --older-than DAYS [--data DIR]
//   tovmira-server backup --out FILE [--data DIR]
//   (each command also on --database URL, the store the servers use)
//   tovmira-server --help | --version
//
// Options take their value as the next word or after '=' (--listen=...).
// --config FILE reads key=value lines whose keys are the long options'
// names (SETTINGS below), '#' starting a comment line; the command line wins over the
// file, and trusted proxies given on it replace the file's. Nothing here
// touches the network or the data folder: parse decides and main acts.
#include "common/HighscoreTag.h"
#include "server/http/ClientAddress.h"
#include "server/http/ServerLimits.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

class ServerOptions {
public:
    enum Action {
        SERVE,
        HELP,
        VERSION,
        LIST_CRASH_REPORTS,
        WRITE_CRASH_REPORT,
        MIGRATE_TO, // copy the SQLite store of the data folder into database
        REMOVE_ROWS,
        BLOCK_INSTALL,
        UNBLOCK_INSTALL,
        PRUNE_CRASH_REPORTS,
        BACKUP, // a copy of the SQLite store into outFolder, a file's path here
        BAD_USAGE, // the reason in problem; status 2
    };
    static constexpr int STATUS_BAD_USAGE = 2;
    static constexpr char DEFAULT_HOST[] = "127.0.0.1";
    static constexpr int DEFAULT_PORT = 8080;
    // The settings: the long options that are also the configuration
    // file's keys (dist/tovmira-server.conf lists each at its default).
    static constexpr const char* SETTINGS[] = {"listen",  "data",          "user",    "tls-cert",
                                               "tls-key", "rate-limit",    "trusted-proxy", "tag-key",
                                               "database", "pool-size", "max-connections",
                                               "max-connections-per-client"};

    // words: the arguments after the program's name.
    static ServerOptions parse(const std::vector<std::string>& words);

    // Help and version on out, a bad usage on err; the exit status for them.
    int answer(std::FILE* out, std::FILE* err) const;

    // The data folder: --data, else $STATE_DIRECTORY (its first entry),
    // else $XDG_DATA_HOME/tovmira-server when that is absolute and
    // bOwnEnvironment (the environment is the serving user's, not root's
    // before --user), else home/.local/share/tovmira-server; empty when
    // none of them gives one.
    std::string dataFolder(const std::string& home, bool bOwnEnvironment) const;

    Action action = SERVE;
    std::string problem;

    std::string host = DEFAULT_HOST;
    int port = DEFAULT_PORT;
    std::string data;
    // A PostgreSQL URL; empty for the SQLite store in the data folder.
    std::string database;
    std::string user;
    std::string tlsCert;
    std::string tlsKey;
    std::vector<IpAddress> trustedProxies;
    std::uint32_t tagKey = DEFAULT_HIGHSCORE_TAG_KEY;
    ServerLimits limits;
    std::string crashReportId;
    std::string outFolder;
    // The operator's commands: the install (remove-rows --install-id,
    // block-install, unblock-install), the name (remove-rows --name), the
    // reason of a block, and prune-crash-reports' age in days.
    std::optional<std::uint32_t> installId;
    std::optional<std::string> name;
    std::string reason;
    int olderThanDays = -1;

    // Whether the action is one of the commands on the store.
    bool isCommand() const;
};
