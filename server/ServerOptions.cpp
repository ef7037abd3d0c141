/*
 * Turns the command line and an optional configuration file into one ServerOptions value, and
 * prints the replies that need no server. parse sorts the words into settings and plain command
 * words, reads the file, then passes the file's settings and after them the command line's through
 * apply. The checks on which options go together run last, on the merged result. A fault found on
 * the way ends parse with the action BAD_USAGE and a problem text, which answer prints. dataFolder
 * is worked out separately, since it depends on the environment and on the home folder passed in.
 */
#include "server/ServerOptions.h"

#include "BuildInfo.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>

namespace {

constexpr char PROGRAM_NAME[] = "tovmira-server";
// Printed for help and after a usage fault. It is kept in step by hand: a new option also needs
// its entry in SETTINGS or COMMAND_OPTIONS, or parse refuses it, and its branch in apply, or its
// value is silently dropped.
constexpr char USAGE[] =
    "Usage: tovmira-server [--listen HOST:PORT] [--data DIR] [--user NAME]\n"
    "                      [--tls-cert FILE --tls-key FILE] [--rate-limit N]\n"
    "                      [--trusted-proxy ADDR]... [--tag-key N] [--config FILE]\n"
    "                      [--database postgresql://...] [--pool-size N]\n"
    "                      [--max-connections N] [--max-connections-per-client N]\n"
    "       tovmira-server migrate-to postgresql://... [--data DIR]\n"
    "       tovmira-server crash-reports [--data DIR]\n"
    "       tovmira-server crash-report ID [--data DIR] --out FOLDER\n"
    "       tovmira-server remove-rows --install-id N | --name NAME [--data DIR]\n"
    "       tovmira-server block-install N [--reason TEXT] [--data DIR]\n"
    "       tovmira-server unblock-install N [--data DIR]\n"
    "       tovmira-server prune-crash-reports --older-than DAYS [--data DIR]\n"
    "       tovmira-server backup --out FILE [--data DIR]\n"
    "       tovmira-server --help | --version\n";
// The configuration file is read whole; a larger one is not a configuration.
constexpr std::streamsize CONFIG_MAX_BYTES = 65536;
// Names the folder under the XDG or home location only. Changing it would make a server without
// --data or STATE_DIRECTORY look for its database somewhere else.
constexpr char DATA_FOLDER_NAME[] = "tovmira-server";

// The options that take a value besides the settings: they belong to one
// run or one command, and no configuration file holds them.
constexpr const char* COMMAND_OPTIONS[] = {"config", "out", "install-id", "name", "reason", "older-than"};

// Decides what a configuration file may hold and, through takesValue, part of what the command
// line accepts. Names must match exactly; there are no abbreviations.
bool isSetting(const std::string& name) {
    for (const char* setting : ServerOptions::SETTINGS)
        if (name == setting)
            return true;
    return false;
}

// What libpq takes as a connection URI.
bool isPostgresUrl(const std::string& text) {
    // rfind from position 0 can match only at the start, so this is a prefix test. What follows
    // the scheme is not looked at here.
    return text.rfind("postgresql://", 0) == 0 || text.rfind("postgres://", 0) == 0;
}

// Also serves as the test for a known option: --help and --version, which take no value, are dealt
// with in parse before this is asked.
bool takesValue(const std::string& name) {
    for (const char* option : COMMAND_OPTIONS)
        if (name == option)
            return true;
    return isSetting(name);
}

// Reads an unsigned decimal number from 0 to maximum. value may be overwritten even when the
// result is false, so it counts only after success.
bool readNumber(const std::string& text, unsigned long long maximum, unsigned long long& value) {
    // strtoull alone would skip leading blanks and accept a sign, turning -1 into a huge number,
    // so anything but digits is refused first. Twenty digits is the length of the largest 64-bit
    // value, 18446744073709551615.
    if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    // strtoull sets errno on overflow but does not clear it on success, so an older error would be
    // taken for this one's. A 20-digit number too large for 64 bits is caught this way.
    errno = 0;
    value = std::strtoull(text.c_str(), nullptr, 10);
    return errno == 0 && value <= maximum;
}

// "HOST:PORT", "[v6]:PORT"; the port 0 (any free one) to 65535.
bool readListen(const std::string& text, std::string& host, int& port) {
    // Both parts are collected here first, so host and port keep their old values when the text is
    // refused.
    std::string hostPart;
    std::string portPart;
    if (!text.empty() && text.front() == '[') {
        // For "[::1]:8080" the "]:" is at 4, so the host is the 3 characters from 1, "::1", and
        // the port starts at 6, "8080". The brackets are not kept.
        const std::size_t close = text.find("]:");
        if (close == std::string::npos)
            return false;
        hostPart = text.substr(1, close - 1);
        portPart = text.substr(close + 2);
    } else {
        const std::size_t colon = text.rfind(':');
        // More than one colon without brackets is refused: in "::1:8080" nothing tells where the
        // address ends and the port begins.
        if (colon == std::string::npos || text.find(':') != colon)
            return false;
        hostPart = text.substr(0, colon);
        portPart = text.substr(colon + 1);
    }
    unsigned long long number = 0;
    // An empty host, as in ":8080", is refused; every interface has to be asked for by address,
    // such as 0.0.0.0. An empty port fails in readNumber.
    if (hostPart.empty() || !readNumber(portPart, 65535, number))
        return false;
    host = hostPart;
    port = static_cast<int>(number);
    return true;
}

// The settings in the order given, each with where it was given (a file's
// "path:line", empty for the command line) for its faults.
struct Setting {
    std::string key;
    std::string value;
    std::string where;
};
using Settings = std::vector<Setting>;

// Appends the file's settings in the order of its lines. Only the names are checked here; the
// values wait for apply, which is why each setting carries its place in the file. On false, the
// settings read before the fault may already be in the list.
bool readConfig(const std::string& path, Settings& settings, std::string& problem) {
    struct stat status {};
    // stat follows links, so a link to a regular file will do. A folder is refused, and so is a
    // named pipe, whose opening could block.
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        problem = "cannot read the configuration file '" + path + "'";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    // One byte more than the limit is asked for, so that a file of exactly the limit can be told
    // from a larger one.
    std::string text(static_cast<std::size_t>(CONFIG_MAX_BYTES) + 1, '\0');
    in.read(text.data(), CONFIG_MAX_BYTES + 1);
    // A file of 65536 bytes ends before the 65537 asked for, which sets eof, and passes. One of
    // 65537 bytes or more fills the buffer without reaching the end and is refused.
    if (!in.eof() && in.gcount() > CONFIG_MAX_BYTES) {
        problem = "the configuration file '" + path + "' is larger than 64 KB";
        return false;
    }
    text.resize(static_cast<std::size_t>(in.gcount()));
    std::istringstream lines(text);
    std::string line;
    // Blank lines and comments are counted too, so the number in a message is the one an editor
    // shows.
    for (int number = 1; std::getline(lines, line); ++number) {
        // getline takes off only the line feed; without this, a file with Windows line ends would
        // leave a carriage return in each value.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::size_t first = line.find_first_not_of(" \t");
        // A '#' starts a comment only as the first character after the blanks. Later in a line it
        // belongs to the value.
        if (first == std::string::npos || line[first] == '#')
            continue;
        // The first '=' divides the line, so a value may hold more of them, as a database URL with
        // parameters does.
        const std::size_t equals = line.find('=');
        std::string key = equals == std::string::npos ? line : line.substr(0, equals);
        key = key.substr(key.find_first_not_of(" \t"));
        key.erase(key.find_last_not_of(" \t") + 1);
        // This also stops a file from naming another configuration file or a command's option,
        // since those are not settings. Past this point the line is known to have an '='.
        if (equals == std::string::npos || !isSetting(key)) {
            problem = path + ":" + std::to_string(number) + ": not a setting: '" + line + "'";
            return false;
        }
        std::string value = line.substr(equals + 1);
        const std::size_t start = value.find_first_not_of(" \t");
        value = start == std::string::npos ? "" : value.substr(start);
        // Blanks inside the value stay. For " user = a b " the value becomes "a b"; nothing after
        // the '=' gives an empty value, not a fault.
        value.erase(value.find_last_not_of(" \t") + 1);
        settings.push_back({key, value, path + ":" + std::to_string(number)});
    }
    return true;
}

// Checks one value and stores it in its field. A repeated key overwrites the earlier value, except
// trusted-proxy, which adds to a list. On false, problem holds the reason without the place, which
// parse puts in front. A key with no branch here changes nothing and still returns true.
bool apply(ServerOptions& options, const std::string& key, const std::string& value) {
    unsigned long long number = 0;
    if (key == "listen") {
        if (!readListen(value, options.host, options.port)) {
            options.problem = "--listen takes HOST:PORT, not '" + value + "'";
            return false;
        }
    } else if (key == "data") {
        options.data = value;
    } else if (key == "user") {
        options.user = value;
    } else if (key == "tls-cert") {
        options.tlsCert = value;
    } else if (key == "tls-key") {
        options.tlsKey = value;
    } else if (key == "rate-limit") {
        // Zero is accepted, and turns the limit off. The maximum keeps the number well within an
        // int, so the cast loses nothing.
        if (!readNumber(value, 1000000, number)) {
            options.problem = "--rate-limit takes a number of requests a minute, not '" + value + "'";
            return false;
        }
        options.limits.rateLimitPerMinute = static_cast<int>(number);
    } else if (key == "trusted-proxy") {
        // Only a single address parses; the text is not looked up as a host name.
        std::optional<IpAddress> address = IpAddress::parse(value);
        if (!address) {
            options.problem = "--trusted-proxy takes an IP address, not '" + value + "'";
            return false;
        }
        options.trustedProxies.push_back(*address);
    } else if (key == "tag-key") {
        // The maximum is the largest 32-bit value, so the cast below cannot cut the number.
        if (!readNumber(value, 0xFFFFFFFFull, number)) {
            options.problem = "--tag-key takes a number from 0 to 4294967295, not '" + value + "'";
            return false;
        }
        options.tagKey = static_cast<std::uint32_t>(number);
    } else if (key == "out") {
        // Shared by two commands: for crash-report this is a folder, for backup the path of the
        // file to write.
        options.outFolder = value;
    } else if (key == "install-id") {
        if (!readNumber(value, 0xFFFFFFFFull, number)) {
            options.problem = "--install-id takes a number from 0 to 4294967295, not '" + value + "'";
            return false;
        }
        // Storing the number also marks it as given, so install id 0 differs from no id at all;
        // parse relies on that.
        options.installId = static_cast<std::uint32_t>(number);
    } else if (key == "name") {
        if (value.empty()) {
            options.problem = "--name takes a player's name";
            return false;
        }
        options.name = value;
    } else if (key == "reason") {
        options.reason = value;
    } else if (key == "older-than") {
        // Zero days is a valid answer, so parse tells "not given" by a negative value and not by
        // zero.
        if (!readNumber(value, 100000, number)) {
            options.problem = "--older-than takes a number of days, not '" + value + "'";
            return false;
        }
        options.olderThanDays = static_cast<int>(number);
    } else if (key == "database") {
        // The message leaves the value out; a connection URI can carry a password.
        if (!isPostgresUrl(value)) {
            options.problem = "--database takes a postgresql:// URL (SQLite, the default, needs none)";
            return false;
        }
        options.database = value;
    } else if (key == "pool-size") {
        // readNumber has no lower bound, so zero is refused separately, here and for the two
        // connection limits below.
        if (!readNumber(value, 1000, number) || number == 0) {
            options.problem = "--pool-size takes a number of connections from 1 to 1000, not '" + value + "'";
            return false;
        }
        options.limits.databaseConnections = static_cast<int>(number);
    } else if (key == "max-connections") {
        if (!readNumber(value, 1000000, number) || number == 0) {
            options.problem = "--max-connections takes a number of connections from 1 to 1000000, not '" + value + "'";
            return false;
        }
        options.limits.maxConnections = static_cast<int>(number);
    } else if (key == "max-connections-per-client") {
        if (!readNumber(value, 1000000, number) || number == 0) {
            options.problem =
                "--max-connections-per-client takes a number of connections from 1 to 1000000, not '" + value + "'";
            return false;
        }
        options.limits.maxConnectionsPerClient = static_cast<int>(number);
    }
    return true;
}

// Starts from fresh options, so that nothing read before the fault reaches the caller, only the
// action and the problem.
ServerOptions badUsage(const std::string& problem) {
    ServerOptions options;
    options.action = ServerOptions::BAD_USAGE;
    options.problem = problem;
    return options;
}

} // namespace

// Takes the words without the program's name, as the first one is already read as an option or a
// command. Values are not checked in the first loop, only gathered, because the file's settings
// have to be applied before them.
ServerOptions ServerOptions::parse(const std::vector<std::string>& words) {
    ServerOptions options;
    Settings given;
    std::string config;
    std::vector<std::string> plain;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // Help and version answer at once: later words are not read and no file is opened. A fault
        // in an earlier word still wins, as the words are taken in order.
        if (word == "-h" || word == "--help") {
            options.action = HELP;
            return options;
        }
        if (word == "--version") {
            options.action = VERSION;
            return options;
        }
        // A word without two dashes is a command or its argument, and may stand before, between or
        // after the options. Single-dash words other than -h are refused.
        if (word.rfind("--", 0) != 0) {
            if (!word.empty() && word[0] == '-')
                return badUsage("unknown option '" + word + "'");
            plain.push_back(word);
            continue;
        }
        std::string name = word.substr(2);
        std::string value;
        const std::size_t equals = name.find('=');
        const bool bInline = equals != std::string::npos;
        if (bInline) {
            value = name.substr(equals + 1);
            name.resize(equals);
        }
        if (!takesValue(name))
            return badUsage("unknown option '" + word + "'");
        if (!bInline) {
            if (i + 1 >= words.size())
                return badUsage("--" + name + " needs a value");
            // The next word is taken whatever it looks like: "--data --help" sets the folder to
            // "--help" and prints no help.
            value = words[++i];
        }
        // Kept out of the list because the file has to be read before the settings are applied.
        // When the option is repeated, the last one is read.
        if (name == "config")
            config = value;
        else
            given.push_back({name, value, ""});
    }

    // With no plain word the action stays at its default. Each command fixes its number of words,
    // so an extra one is refused and not ignored.
    if (!plain.empty()) {
        if (plain[0] == "crash-reports" && plain.size() == 1) {
            options.action = LIST_CRASH_REPORTS;
        } else if (plain[0] == "migrate-to" && plain.size() == 2) {
            if (!isPostgresUrl(plain[1]))
                return badUsage("migrate-to takes a postgresql:// URL");
            options.action = MIGRATE_TO;
        } else if (plain[0] == "crash-report" && plain.size() == 2) {
            options.action = WRITE_CRASH_REPORT;
            options.crashReportId = plain[1];
        } else if (plain[0] == "remove-rows" && plain.size() == 1) {
            options.action = REMOVE_ROWS;
        } else if ((plain[0] == "block-install" || plain[0] == "unblock-install") && plain.size() == 2) {
            options.action = plain[0] == "block-install" ? BLOCK_INSTALL : UNBLOCK_INSTALL;
            // The command's argument goes through the same range check as --install-id, so
            // "block-install abc" is refused by apply.
            given.push_back({"install-id", plain[1], ""});
        } else if (plain[0] == "prune-crash-reports" && plain.size() == 1) {
            options.action = PRUNE_CRASH_REPORTS;
        } else if (plain[0] == "backup" && plain.size() == 1) {
            options.action = BACKUP;
        } else {
            return badUsage("unknown command '" + plain[0] + "'" + (plain.size() > 1 ? " or extra words" : ""));
        }
    }

    Settings settings;
    // An empty path, as from "--config=", reads no file.
    if (!config.empty()) {
        std::string problem;
        if (!readConfig(config, settings, problem))
            return badUsage(problem);
    }
    // The command line's trusted proxies replace the file's.
    bool bProxiesGiven = false;
    for (const Setting& setting : given)
        bProxiesGiven = bProxiesGiven || setting.key == "trusted-proxy";
    // Needed because apply adds proxies to a list: without it the file's addresses would stay
    // believed beside those given on the command line.
    if (bProxiesGiven)
        std::erase_if(settings, [](const Setting& setting) { return setting.key == "trusted-proxy"; });
    // The command line comes last and so wins: with rate-limit=60 in the file and --rate-limit 10
    // the result is 10. The file's value is still checked, so a bad one is refused even when it
    // would be replaced.
    settings.insert(settings.end(), given.begin(), given.end());
    for (const Setting& setting : settings)
        if (!apply(options, setting.key, setting.value))
            return badUsage(setting.where.empty() ? options.problem : setting.where + ": " + options.problem);

    // Checked after the merge, so the certificate may come from the file and the key from the
    // command line.
    if (options.tlsCert.empty() != options.tlsKey.empty())
        return badUsage("--tls-cert and --tls-key go together");
    // The copy's target is its command's word, which no setting replaces.
    if (options.action == MIGRATE_TO)
        options.database = plain[1];
    if (options.action == WRITE_CRASH_REPORT && options.outFolder.empty())
        return badUsage("crash-report needs --out FOLDER");
    if (options.action == BACKUP && options.outFolder.empty())
        return badUsage("backup needs --out FILE");
    if (options.action != WRITE_CRASH_REPORT && options.action != BACKUP && !options.outFolder.empty())
        return badUsage("--out belongs to crash-report and backup");
    // The two sides are equal when both are given and when neither is, so one comparison refuses
    // both cases.
    if (options.action == REMOVE_ROWS && options.installId.has_value() == options.name.has_value())
        return badUsage("remove-rows takes one of --install-id N and --name NAME");
    // The two block commands are let through because their own argument was stored as an install
    // id above.
    if (options.action != REMOVE_ROWS && options.action != BLOCK_INSTALL && options.action != UNBLOCK_INSTALL &&
        options.installId)
        return badUsage("--install-id belongs to remove-rows");
    if (options.action != REMOVE_ROWS && options.name)
        return badUsage("--name belongs to remove-rows");
    if (options.action != BLOCK_INSTALL && !options.reason.empty())
        return badUsage("--reason belongs to block-install");
    // Refuses both mismatches: the command without its option and the option without its command.
    // It needs olderThanDays to be negative until apply sets it.
    if ((options.action == PRUNE_CRASH_REPORTS) != (options.olderThanDays >= 0))
        return badUsage(options.action == PRUNE_CRASH_REPORTS ? "prune-crash-reports needs --older-than DAYS"
                                                               : "--older-than belongs to prune-crash-reports");
    return options;
}

// Tells the actions that do one job on the store from the rest. The default hides a new action
// from compiler warnings, so a new command has to be added here by hand.
bool ServerOptions::isCommand() const {
    switch (action) {
    case LIST_CRASH_REPORTS:
    case WRITE_CRASH_REPORT:
    case MIGRATE_TO:
    case REMOVE_ROWS:
    case BLOCK_INSTALL:
    case UNBLOCK_INSTALL:
    case PRUNE_CRASH_REPORTS:
    case BACKUP:
        return true;
    default:
        return false;
    }
}

// Tries the places in order and returns the first that applies: --data, STATE_DIRECTORY,
// XDG_DATA_HOME, then home. An empty result means that no folder could be worked out, and the
// caller has to deal with it. Nothing is created here.
std::string ServerOptions::dataFolder(const std::string& home, bool bOwnEnvironment) const {
    if (!data.empty())
        return data;
    // systemd sets this for a service with a state directory and separates several with colons;
    // the first is used. "/var/lib/a:/var/lib/b" gives "/var/lib/a", and without a colon the whole
    // text is kept.
    if (const char* state = std::getenv("STATE_DIRECTORY"); state && *state) {
        std::string first = state;
        return first.substr(0, first.find(':'));
    }
    // Counts only when the caller says the environment is the account's own; otherwise it could
    // point into another user's folder. A relative path is passed over, as the XDG rules ask.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); bOwnEnvironment && xdg && xdg[0] == '/')
        return std::string(xdg) + "/" + DATA_FOLDER_NAME;
    // A relative home would make the folder depend on where the program was started.
    if (home.empty() || home[0] != '/')
        return "";
    return home + "/.local/share/" + DATA_FOLDER_NAME;
}

// Prints the reply for help, version or a usage fault and returns the exit status. Any other
// action prints nothing and gives 0.
int ServerOptions::answer(std::FILE* out, std::FILE* err) const {
    switch (action) {
    case HELP:
        std::fputs(USAGE, out);
        // This text is a format string, so a literal percent sign in it has to be doubled. The
        // arguments at its end must keep the order of the placeholders: host, port, rate limit,
        // pool size, connections, connections per client. They come from the defaults themselves,
        // so the help follows when one changes.
        std::fprintf(out,
                     "The game's web server: it takes the game's score uploads, answers its network\n"
                     "test, keeps its crash reports and serves the world-wide table and the help.\n"
                     "\n"
                     "  --listen HOST:PORT     the address to serve on (default %s:%d; port 0\n"
                     "                         takes a free one, named in the log's first line)\n"
                     "  --data DIR             the folder of the database (default $STATE_DIRECTORY,\n"
                     "                         else $XDG_DATA_HOME/tovmira-server, else\n"
                     "                         ~/.local/share/tovmira-server)\n"
                     "  --user NAME            the user to serve as; needed when started as root,\n"
                     "                         which binds the port and then becomes NAME\n"
                     "  --tls-cert FILE        serve HTTPS with this certificate chain (PEM)\n"
                     "  --tls-key FILE         and this private key (PEM)\n"
                     "  --rate-limit N         requests a minute from one address (default %d, 0 off)\n"
                     "  --trusted-proxy ADDR   a proxy whose X-Forwarded-For header is believed\n"
                     "                         (may be given more than once)\n"
                     "  --tag-key N            the key of the score rows' tags (default the game's)\n"
                     "  --database URL         keep the store in PostgreSQL (postgresql://USER@HOST/DB;\n"
                     "                         its password from the file PGPASSFILE names), for several\n"
                     "                         servers on one database; default SQLite in --data\n"
                     "  --pool-size N          connections to the store's database (default %d)\n"
                     "  --max-connections N    open connections at most (default %d)\n"
                     "  --max-connections-per-client N\n"
                     "                         open connections from one address at most (default %d;\n"
                     "                         a trusted proxy counts toward the whole only)\n"
                     "  --config FILE          read these settings from FILE, one key=value a line\n"
                     "                         (the long names above); the command line wins\n"
                     "  -h, --help             print this help and exit\n"
                     "  --version              print the version and the date of the build and exit\n"
                     "\n"
                     "  crash-reports          list the crash reports kept, one a line\n"
                     "  migrate-to URL         copy the SQLite store of --data into the empty\n"
                     "                         PostgreSQL store at URL, and print the counts\n"
                     "  crash-report ID --out FOLDER\n"
                     "                         write the files of report ID into FOLDER\n"
                     "  remove-rows --install-id N | --name NAME\n"
                     "                         take an install's or a name's rows out of the store;\n"
                     "                         running servers stop showing them within a second\n"
                     "  block-install N [--reason TEXT]\n"
                     "                         refuse install N's uploads (403); unblock-install N\n"
                     "                         takes them again\n"
                     "  prune-crash-reports --older-than DAYS\n"
                     "                         remove the crash reports older than DAYS days\n"
                     "  backup --out FILE      a consistent copy of the SQLite store, taken while it\n"
                     "                         serves, that a server opens as it is\n"
                     "\n"
                     "SIGTERM ends the server once the requests in hand are answered; SIGHUP reads\n"
                     "the TLS certificate and key, the rate limit and the trusted proxies again.\n"
                     "The paths and files are described in tovmira-server(6).\n",
                     DEFAULT_HOST, DEFAULT_PORT, ServerLimits{}.rateLimitPerMinute,
                     ServerLimits{}.databaseConnections, ServerLimits{}.maxConnections,
                     ServerLimits{}.maxConnectionsPerClient);
        return 0;
    case VERSION:
        std::fprintf(out, "%s %s (built %s)\n", PROGRAM_NAME, buildinfo::VERSION, buildinfo::BUILD_DATE);
        return 0;
    case BAD_USAGE:
        // The problem and the usage go in as arguments, never as the format, since the problem can
        // quote words the user typed, percent signs included.
        std::fprintf(err, "%s: %s\n%s", PROGRAM_NAME, problem.c_str(), USAGE);
        return STATUS_BAD_USAGE;
    default:
        return 0;
    }
}
