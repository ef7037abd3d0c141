/*
 * Reduces the program's arguments to one action, and later turns that action into text and an exit
 * status. The constructor tests in a fixed order: the stop request, then the first word starting
 * with a dash, then the display. It writes nothing itself; answer does, and main calls it only
 * when the action is not RUN.
 */
#include "app/CommandLine.h"

#include "BuildInfo.h"

#include <cstdlib>

namespace {

constexpr char PROGRAM_NAME[] = "tovmira";
constexpr char STOP_REQUEST[] = "-U3stop";
constexpr char USAGE[] = "Usage: tovmira [-h | --help | --version | -U3stop]\n";

// A variable set to an empty string counts as unset.
bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

} // namespace

CommandLine::CommandLine(const std::vector<std::string>& words) {
    for (const std::string& word : words) {
        // No space is added while the result is still empty, so leading empty words leave no
        // trace: "" and "a" give "a".
        if (!commandLine.empty())
            commandLine += ' ';
        commandLine += word;
    }
    // Must come before the option loop, which would call the request a bad option, and before the
    // display test. The action stays RUN.
    if (commandLine.find(STOP_REQUEST) != std::string::npos)
        return;
    // The first word with a dash decides: "--version -h" gives VERSION, and "-x --help" gives
    // BAD_OPTION.
    for (const std::string& word : words) {
        if (word == "-h" || word == "--help") {
            action = HELP;
            return;
        }
        if (word == "--version") {
            action = VERSION;
            return;
        }
        // The empty test guards word[0]; a lone "-" is refused too.
        if (!word.empty() && word[0] == '-') {
            action = BAD_OPTION;
            badOption = word;
            return;
        }
    }
    // Without a display SDL finds no video driver it can start, and the
    // program would wait unseen for a window that never comes.
    if (!isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY") && !isSet("SDL_VIDEODRIVER"))
        action = NO_DISPLAY;
}

int CommandLine::answer(std::FILE* out, std::FILE* err) const {
    switch (action) {
    case RUN:
        return 0;
    case HELP:
        std::fputs(USAGE, out);
        std::fprintf(out,
                     "A two-dimensional arcade shoot-'em-up for one or two players.\n"
                     "\n"
                     "  -h, --help   print this help and exit\n"
                     "  --version    print the version and the date of the build and exit\n"
                     "  -U3stop      ask the copy of the game that runs for this user to close\n"
                     "\n"
                     "Without an option the game opens its window, which needs a display\n"
                     "(DISPLAY or WAYLAND_DISPLAY), or a video driver chosen with SDL_VIDEODRIVER.\n"
                     "Settings, scores, screenshots and the log are kept in the data folder\n"
                     "$XDG_DATA_HOME/Drovane/Tovmira/%s/, by default\n"
                     "~/.local/share/Drovane/Tovmira/%s/.\n"
                     "The keys and files are described in tovmira(6).\n",
                     buildinfo::VERSION, buildinfo::VERSION);
        return 0;
    case VERSION:
        std::fprintf(out, "%s %s (built %s)\n", PROGRAM_NAME, buildinfo::VERSION, buildinfo::BUILD_DATE);
        return 0;
    case BAD_OPTION:
        std::fprintf(err, "%s: unknown option '%s'\n%s", PROGRAM_NAME, badOption.c_str(), USAGE);
        return STATUS_BAD_OPTION;
    case NO_DISPLAY:
        std::fprintf(err,
                     "%s: needs a display to open its window on: neither DISPLAY nor WAYLAND_DISPLAY is set"
                     " (SDL_VIDEODRIVER=offscreen runs it without one)\n",
                     PROGRAM_NAME);
        return STATUS_NO_DISPLAY;
    }
    // Reached only by a value outside the enumerators, as each case returns.
    return 0;
}
