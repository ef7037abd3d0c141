// The program's entry point: the application object runs the game until its
// window closes.
#include "app/shell/CMainApp.h"

#include <string>

int main(int argc, char** argv) {
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }
    CMainApp app;
    if (!app.InitInstance(commandLine))
        return 0;
    return app.run();
}
