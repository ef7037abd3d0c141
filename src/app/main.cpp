// The program's entry point. The command line is answered first, before the
// application object exists: help, the version, a bad option and a missing
// display end here without a window, the data archive or the data folder.
// Otherwise the application object runs the game until its window closes.
#include "app/CommandLine.h"
#include "app/shell/CMainApp.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const CommandLine commandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (commandLine.action != CommandLine::RUN)
        return commandLine.answer(stdout, stderr);
    CMainApp app;
    if (!app.InitInstance(commandLine.commandLine))
        return 0;
    return app.run();
}
