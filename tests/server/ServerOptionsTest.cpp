/*
 * Checks how the server's command line, its configuration file and its environment become one set
 * of options. Most tests pass a list of words to parse and look at the resulting action first,
 * because a bad line is reported as BAD_USAGE with a problem text. The values are compared after
 * that. Configuration files are written to scratch folders and read through --config, and the last
 * test does the same with the packaged settings file. The data folder test changes environment
 * variables of the whole test process, so it clears them before and after.
 */
#include "server/ServerOptions.h"

#include "support/ProgramProcess.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// The words start after the program's name: an empty list is a start without arguments.
ServerOptions parse(const std::vector<std::string>& words) { return ServerOptions::parse(words); }

} // namespace

// Each row is parsed on its own, and only the chosen action is compared.
TEST(ServerOptions, TheCommandLineNamesWhatToDo) {
    // Some rows sit just outside a limit: port 99999 is above 65535, and tag key 4294967296 is
    // 2^32, one more than 32 bits hold. "-h" wins although an unknown option follows it. Other
    // rows pair a valid option with a command that does not take it, such as --reason with
    // unblock-install.
    const struct {
        std::vector<std::string> words;
        ServerOptions::Action action;
    } cases[] = {
        {{}, ServerOptions::SERVE},
        {{"--help"}, ServerOptions::HELP},
        {{"-h", "--bogus"}, ServerOptions::HELP},
        {{"--version"}, ServerOptions::VERSION},
        {{"crash-reports", "--data", "/d"}, ServerOptions::LIST_CRASH_REPORTS},
        {{"crash-report", "20240101-000000-00000000", "--out", "/o"}, ServerOptions::WRITE_CRASH_REPORT},
        {{"--bogus"}, ServerOptions::BAD_USAGE},
        {{"-x"}, ServerOptions::BAD_USAGE},
        {{"serve"}, ServerOptions::BAD_USAGE},
        {{"crash-report"}, ServerOptions::BAD_USAGE},
        {{"crash-report", "id"}, ServerOptions::BAD_USAGE},                // no --out
        {{"--out", "/o"}, ServerOptions::BAD_USAGE},                       // --out alone
        {{"--listen"}, ServerOptions::BAD_USAGE},                          // no value
        {{"--listen", "8080"}, ServerOptions::BAD_USAGE},
        {{"--listen", "host:99999"}, ServerOptions::BAD_USAGE},
        {{"--listen", ":80"}, ServerOptions::BAD_USAGE},
        {{"--rate-limit", "-1"}, ServerOptions::BAD_USAGE},
        {{"--rate-limit", "ten"}, ServerOptions::BAD_USAGE},
        {{"--tag-key", "4294967296"}, ServerOptions::BAD_USAGE},
        {{"--max-connections", "0"}, ServerOptions::BAD_USAGE},
        {{"--max-connections-per-client", "lots"}, ServerOptions::BAD_USAGE},
        {{"--trusted-proxy", "proxy.example"}, ServerOptions::BAD_USAGE},
        {{"--tls-cert", "c.pem"}, ServerOptions::BAD_USAGE},               // without its key
        {{"--config", "/no/such/file"}, ServerOptions::BAD_USAGE},
        {{"remove-rows", "--install-id", "12"}, ServerOptions::REMOVE_ROWS},
        {{"remove-rows", "--name", "Ann"}, ServerOptions::REMOVE_ROWS},
        {{"remove-rows"}, ServerOptions::BAD_USAGE},                                  // whose rows
        {{"remove-rows", "--install-id", "1", "--name", "Ann"}, ServerOptions::BAD_USAGE}, // one of them
        {{"remove-rows", "--install-id", "-1"}, ServerOptions::BAD_USAGE},
        {{"remove-rows", "--name", ""}, ServerOptions::BAD_USAGE},
        {{"block-install", "12", "--reason", "edited scores"}, ServerOptions::BLOCK_INSTALL},
        {{"block-install"}, ServerOptions::BAD_USAGE},
        {{"block-install", "twelve"}, ServerOptions::BAD_USAGE},
        {{"unblock-install", "12"}, ServerOptions::UNBLOCK_INSTALL},
        {{"unblock-install", "12", "--reason", "x"}, ServerOptions::BAD_USAGE},
        {{"--install-id", "12"}, ServerOptions::BAD_USAGE},                           // serving
        {{"prune-crash-reports", "--older-than", "30"}, ServerOptions::PRUNE_CRASH_REPORTS},
        {{"prune-crash-reports"}, ServerOptions::BAD_USAGE},
        {{"crash-reports", "--older-than", "30"}, ServerOptions::BAD_USAGE},
        {{"backup", "--out", "/o/copy.sqlite"}, ServerOptions::BACKUP},
        {{"backup"}, ServerOptions::BAD_USAGE},
    };
    for (const auto& c : cases) {
        const ServerOptions options = parse(c.words);
        // The words are joined again so that a failure shows the command line that caused it,
        // followed by the parser's own problem text.
        std::string line;
        for (const std::string& w : c.words)
            line += w + " ";
        EXPECT_EQ(options.action, c.action) << line << options.problem;
    }
}

TEST(ServerOptions, ValuesComeAfterTheOptionOrAnEqualsSign) {
    // Both spellings are mixed in one line. The brackets keep the colons of the IPv6 address apart
    // from the one before the port, so "[::1]:9000" gives host "::1" and port 9000.
    const ServerOptions options =
        parse({"--listen=[::1]:9000", "--data", "/srv/scores", "--user=tovmira", "--tls-cert", "c.pem", "--tls-key",
               "k.pem", "--rate-limit", "0", "--trusted-proxy", "127.0.0.1", "--trusted-proxy=::1", "--tag-key",
               "4294967295"});
    ASSERT_EQ(options.action, ServerOptions::SERVE) << options.problem;
    EXPECT_EQ(options.host, "::1");
    EXPECT_EQ(options.port, 9000);
    EXPECT_EQ(options.data, "/srv/scores");
    EXPECT_EQ(options.user, "tovmira");
    EXPECT_EQ(options.tlsCert, "c.pem");
    EXPECT_EQ(options.tlsKey, "k.pem");
    // Zero is an accepted rate limit, whereas -1 is bad usage in the table above.
    EXPECT_EQ(options.limits.rateLimitPerMinute, 0);
    // A repeated --trusted-proxy adds to the list instead of replacing the earlier one. The size
    // is asserted first because the next line indexes the second entry.
    ASSERT_EQ(options.trustedProxies.size(), 2u);
    EXPECT_EQ(options.trustedProxies[1].toString(), "::1");
    // The largest value 32 bits hold, 2^32 - 1, must arrive whole.
    EXPECT_EQ(options.tagKey, 4294967295u);

    // An empty command line leaves each setting at its default, and the host is then the loopback
    // address.
    const ServerOptions defaults = parse({});
    EXPECT_EQ(defaults.host, "127.0.0.1");
    EXPECT_EQ(defaults.port, 8080);
    EXPECT_EQ(defaults.limits.rateLimitPerMinute, 60);
    EXPECT_EQ(defaults.tagKey, DEFAULT_HIGHSCORE_TAG_KEY) << "the game's own key";
}

TEST(ServerOptions, TheConfigurationFileTakesTheSameNamesAndTheCommandLineWins) {
    const std::filesystem::path folder = testsupport::scratchFolder("config");
    const std::filesystem::path file = folder / "tovmira-server.conf";
    // The lines differ on purpose: a comment, spaces around the equals sign, an empty line and a
    // Windows line ending. For "rate-limit=120\r\n" the carriage return must not count as part of
    // the number.
    std::ofstream(file) << "# the site's settings\n"
                           "listen = 0.0.0.0:8081\n"
                           "\n"
                           "rate-limit=120\r\n"
                           "trusted-proxy=10.0.0.1\n"
                           "trusted-proxy=10.0.0.2\n"
                           "data=/var/lib/scores\n"
                           "max-connections=500\n"
                           "max-connections-per-client=8\n";
    const ServerOptions fromFile = parse({"--config", file.string()});
    ASSERT_EQ(fromFile.action, ServerOptions::SERVE) << fromFile.problem;
    EXPECT_EQ(fromFile.host, "0.0.0.0");
    EXPECT_EQ(fromFile.port, 8081);
    EXPECT_EQ(fromFile.limits.rateLimitPerMinute, 120);
    EXPECT_EQ(fromFile.trustedProxies.size(), 2u);
    EXPECT_EQ(fromFile.data, "/var/lib/scores");
    EXPECT_EQ(fromFile.limits.maxConnections, 500);
    EXPECT_EQ(fromFile.limits.maxConnectionsPerClient, 8);

    // --config stands between two other options here, so a parser that simply let the later word
    // win would take 120 from the file for the rate limit.
    const ServerOptions both =
        parse({"--rate-limit", "5", "--config", file.string(), "--trusted-proxy", "127.0.0.1"});
    EXPECT_EQ(both.limits.rateLimitPerMinute, 5) << "the command line wins, wherever --config stands";
    ASSERT_EQ(both.trustedProxies.size(), 1u) << "the command line's proxies replace the file's";
    EXPECT_EQ(both.trustedProxies[0].toString(), "127.0.0.1");
    // Settings the command line does not name still come from the file.
    EXPECT_EQ(both.port, 8081);

    // In turn: an unknown name, a name without a value, a file that names another configuration
    // file, and a value that is not a number.
    for (const char* bad : {"bogus=1\n", "listen\n", "config=/etc/other\n", "rate-limit=lots\n"}) {
        // Opening the stream empties the file, so each round sees only its own bad line.
        std::ofstream(file) << bad;
        const ServerOptions options = parse({"--config", file.string()});
        EXPECT_EQ(options.action, ServerOptions::BAD_USAGE) << bad;
        // The problem text has to name the file, so that the user looks there and not at the
        // command line.
        EXPECT_NE(options.problem.find(file.string()), std::string::npos) << options.problem;
    }
}

TEST(ServerOptions, TheDataFolderFollowsSystemdThenTheUsersDataHome) {
    // Parsed once, before the variables change: dataFolder reads the environment when it is
    // called, which is why the same object gives different answers below.
    const ServerOptions options = parse({});
    // The test may run where these are already set, and either would replace the home folder in
    // the first expectations.
    unsetenv("STATE_DIRECTORY");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(options.dataFolder("/home/ann", true), "/home/ann/.local/share/tovmira-server");
    EXPECT_EQ(options.dataFolder("", true), "") << "no home: no folder";
    // A relative path is ignored and the answer falls back to the home folder, as if the variable
    // were not set.
    setenv("XDG_DATA_HOME", "relative/path", 1);
    EXPECT_EQ(options.dataFolder("/home/ann", true), "/home/ann/.local/share/tovmira-server");
    setenv("XDG_DATA_HOME", "/xdg", 1);
    EXPECT_EQ(options.dataFolder("/home/ann", true), "/xdg/tovmira-server");
    // With false as the second argument XDG_DATA_HOME is passed over, although it still holds
    // "/xdg", and the folder comes from the given home alone.
    EXPECT_EQ(options.dataFolder("/home/ann", false), "/home/ann/.local/share/tovmira-server")
        << "another user's environment is not this one's";
    // systemd separates several state folders with colons. The first is used as it stands, with no
    // program name added, and it outranks XDG_DATA_HOME, which is still set.
    setenv("STATE_DIRECTORY", "/var/lib/tovmira-server:/var/lib/other", 1);
    EXPECT_EQ(options.dataFolder("/home/ann", true), "/var/lib/tovmira-server");
    // An explicit --data outranks both variables, which are still set at this point.
    EXPECT_EQ(parse({"--data", "/given"}).dataFolder("/home/ann", true), "/given");
    // The environment belongs to the process, so values left here would reach tests that run later
    // in it.
    unsetenv("STATE_DIRECTORY");
    unsetenv("XDG_DATA_HOME");
}

// The package's settings file names every setting, each at its default
// where it has one, and read with every line taken in it is a valid
// configuration that keeps those defaults.
TEST(ServerOptions, ThePackagesSettingsFileListsEverySettingAtItsDefault) {
    const std::string text = testsupport::readWholeFile(std::string(TOV_TESTS_DIR) + "/../dist/tovmira-server.conf");
    ASSERT_FALSE(text.empty());
    // The newline and the equals sign make the match exact: "max-connections" is not satisfied by
    // the line for "max-connections-per-client". A setting on the very first line would not be
    // found, as no newline comes before it.
    for (const char* setting : ServerOptions::SETTINGS)
        EXPECT_NE(text.find("\n#" + std::string(setting) + "="), std::string::npos) << setting << " is not listed";

    std::string taken;
    std::istringstream lines(text);
    // Settings are told from prose by the character after the "#": "#rate-limit=60" is taken as
    // "rate-limit=60", while "# text" is skipped. The size check comes first so that line[1]
    // exists.
    for (std::string line; std::getline(lines, line);)
        if (line.size() > 1 && line[0] == '#' && line[1] != ' ' && line.find('=') != std::string::npos)
            taken += line.substr(1) + "\n";
    const std::filesystem::path file = testsupport::scratchFolder("conffile") / "tovmira-server.conf";
    std::ofstream(file) << taken;
    const ServerOptions options = parse({"--config", file.string()});
    // An unknown name or a value the parser refuses would end here, and the message shows the
    // lines that were taken.
    ASSERT_EQ(options.action, ServerOptions::SERVE) << options.problem << "\n" << taken;
    // Compared with a freshly constructed object and not with numbers written here, so a default
    // changed in the code but not in the packaged file fails the test.
    const ServerOptions defaults;
    EXPECT_EQ(options.host, defaults.host);
    EXPECT_EQ(options.port, defaults.port);
    EXPECT_EQ(options.limits.rateLimitPerMinute, defaults.limits.rateLimitPerMinute);
    EXPECT_EQ(options.limits.databaseConnections, defaults.limits.databaseConnections);
    EXPECT_EQ(options.tagKey, defaults.tagKey);
}
