#pragma once
// What the words after the program's name ask for, decided before the
// application object exists: nothing here opens a window, reads the data
// archive or touches the data folder, so a request for help, the version, a
// mistyped option or a run without a display ends at once and leaves no
// trace.
//
// "-U3stop" anywhere in the command line (inside a longer word too) is the
// application's own close request and always goes to it, whatever else the
// line holds. Words that do not start with '-' are ignored, as the
// application ignores them.
#include <cstdio>
#include <string>
#include <vector>

class CommandLine {
public:
    enum Action {
        RUN,        // start the application with commandLine
        HELP,       // -h, --help: the help on the output, status 0
        VERSION,    // --version: name, version and build date, status 0
        BAD_OPTION, // another word starting with '-': named with the usage on the error stream, status 2
        NO_DISPLAY, // nothing to open a window on: one line on the error stream, status 1
    };

    static constexpr int STATUS_BAD_OPTION = 2;
    static constexpr int STATUS_NO_DISPLAY = 1;

    // words: the arguments without the program's name. The display is
    // looked for only when the game is to run: DISPLAY or WAYLAND_DISPLAY
    // set and not empty, or a video driver the user chose with
    // SDL_VIDEODRIVER (SDL's offscreen driver needs no display).
    explicit CommandLine(const std::vector<std::string>& words);

    // Writes what the action says (nothing for RUN) and gives the exit
    // status for it (0 for RUN).
    int answer(std::FILE* out, std::FILE* err) const;

    Action action = RUN;
    // The words joined by single spaces, as the application reads them.
    std::string commandLine;
    // The word that made the action BAD_OPTION.
    std::string badOption;
};
