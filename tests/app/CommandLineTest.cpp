// The program's command line as a user meets it, the real build/bin/tovmira
// run with a fresh home and nothing else in its environment: help, the
// version, a mistyped option and a start without a display each answer on
// the right stream with the right status, at once, and leave no data folder
// (nor anything else) behind; "-U3stop" still goes to the running copy, and
// a video driver the user asks for is used without a display.
#include "frontend/global/Global.h"

#include "support/CapturedRun.h"
#include "support/ProgramProcess.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

const std::string PROGRAM = std::string(TOV_BIN_DIR) + "/tovmira";

// An answer comes at once, without a window or the game's data: within a
// second, or three for a program built with AddressSanitizer, whose start
// alone takes some of it on a busy machine.
#if defined(__SANITIZE_ADDRESS__)
constexpr auto ANSWER_TIME = 3s;
#else
constexpr auto ANSWER_TIME = 1s;
#endif

std::size_t lineCount(const std::string& text) {
    std::size_t n = 0;
    for (char c : text)
        n += c == '\n';
    return n;
}

// Everything below the folder, for a failure message.
std::string listing(const std::filesystem::path& folder) {
    std::string text;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        text += "\n  " + entry.path().string();
    return text;
}

struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> environment; // besides PATH and HOME
    int status;
    std::string out; // a pattern the whole output matches
    std::string err; // a pattern the whole error stream matches
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const std::string USAGE = R"(Usage: tovmira \[-h \| --help \| --version \| -U3stop\]\n)";
const std::string VERSION_LINE =
    std::string("tovmira ") + Global::GAME_VERSION + R"( \(built \d{4}-\d{2}-\d{2}\)\n)";
const std::string NO_DISPLAY_LINE = "tovmira: needs a display to open its window on: neither DISPLAY nor "
                                    "WAYLAND_DISPLAY is set \\(SDL_VIDEODRIVER=offscreen runs it without one\\)\n";
const std::string HELP = USAGE + "A two-dimensional arcade shoot-'em-up[^]*tovmira\\(6\\)\\.\n";

const Case CASES[] = {
    {"Help", {"--help"}, {}, 0, HELP, ""},
    {"ShortHelp", {"-h"}, {"DISPLAY=:99"}, 0, HELP, ""},
    {"Version", {"--version"}, {}, 0, VERSION_LINE, ""},
    {"FirstOptionDecides", {"--version", "--help"}, {}, 0, VERSION_LINE, ""},
    {"WordsBeforeTheOptionAreIgnored", {"play", "--help"}, {}, 0, HELP, ""},
    {"UnknownLongOption", {"--fullscreen"}, {"DISPLAY=:99"}, 2, "",
     "tovmira: unknown option '--fullscreen'\n" + USAGE},
    {"UnknownShortOption", {"-x", "--help"}, {}, 2, "", "tovmira: unknown option '-x'\n" + USAGE},
    {"LoneDash", {"-"}, {}, 2, "", "tovmira: unknown option '-'\n" + USAGE},
    {"NoDisplay", {}, {}, 1, "", NO_DISPLAY_LINE},
    {"EmptyDisplaysAreNone", {}, {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="}, 1, "", NO_DISPLAY_LINE},
    {"NoDisplayAfterIgnoredWords", {"play", "now"}, {}, 1, "", NO_DISPLAY_LINE},
    // The close request without a running copy ends at once, quietly, and
    // before the display is looked for.
    {"StopRequest", {"-U3stop"}, {}, 0, "", ""},
    {"StopRequestInsideAWord", {"--bogus", "x-U3stopx"}, {}, 0, "", ""},
};

class CommandLineAnswer : public testing::TestWithParam<Case> {};

TEST_P(CommandLineAnswer, SaysItOnTheRightStreamWithTheRightStatusAndLeavesNothing) {
    const Case& c = GetParam();
    const std::filesystem::path scratch = testsupport::scratchFolder("commandline");
    const std::filesystem::path home = scratch / "home";
    const std::filesystem::path here = scratch / "here";
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(here);
    std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "HOME=" + home.string(), "TOV_NO_DIALOGS=1",
                                            "SDL_AUDIODRIVER=dummy"};
    environment.insert(environment.end(), c.environment.begin(), c.environment.end());

    testsupport::CapturedRun run = testsupport::runCaptured(PROGRAM, c.args, environment, here.string(), 10s);

    ASSERT_FALSE(run.bTimedOut) << "still running after 10 s";
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_TRUE(std::regex_match(run.out, std::regex(c.out))) << "output:\n" << run.out;
    EXPECT_TRUE(std::regex_match(run.err, std::regex(c.err))) << "error stream:\n" << run.err;
    EXPECT_LT(run.elapsed, ANSWER_TIME);
    EXPECT_TRUE(std::filesystem::is_empty(home)) << "written to the home folder:" << listing(home);
    EXPECT_TRUE(std::filesystem::is_empty(here)) << "written to the current folder:" << listing(here);
}

INSTANTIATE_TEST_SUITE_P(Words, CommandLineAnswer, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(CommandLineAnswer, HelpFitsAConsole) {
    const std::filesystem::path home = testsupport::scratchFolder("commandline");
    testsupport::CapturedRun run =
        testsupport::runCaptured(PROGRAM, {"--help"}, {"PATH=/usr/bin:/bin", "HOME=" + home.string()}, "", 10s);
    ASSERT_EQ(run.status, 0);
    EXPECT_LE(lineCount(run.out), 24u);
    std::size_t start = 0;
    for (std::size_t end; (end = run.out.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 80u) << run.out.substr(start, end - start);
}

// A user who asks for SDL's offscreen driver gets it: the game starts
// without any display, as far as making its data folder and log.
TEST(CommandLineAnswer, ChosenVideoDriverRunsWithoutADisplay) {
    const std::filesystem::path data = testsupport::scratchFolder("commandline");
    testsupport::ProgramProcess program(
        {}, {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
             "XDG_DATA_HOME=" + data.string()});
    const std::filesystem::path log = data / "Drovane" / "Tovmira" / Global::GAME_VERSION / "Tovmira.log";
    EXPECT_TRUE(testsupport::waitForText(log, "Tovmira engine starting.", 30s)) << "no log at " << log;
    EXPECT_FALSE(program.waitExit(0ms) && program.status == 1) << "refused as if there were no display";
}

} // namespace
