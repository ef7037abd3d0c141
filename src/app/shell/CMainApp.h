#pragma once
// The application: reads the command line, keeps to one running copy per
// user, creates the main window and runs the game on its idle passes until
// the window closes.
#include "app/shell/CMainFrame.h"

#include <string>

class CMainApp {
public:
    // The window title.
    static constexpr const char* APPLICATION_TITLE = "Vorlack Marozens KPX";

    // False when the process is to end at once without a window: a close
    // request was passed to the running copy ("-U3stop" anywhere in the
    // command line), another copy runs, or there is no display.
    bool InitInstance(const std::string& commandLine);
    // Another copy of the program runs under this user.
    bool isAlreadyRunning();
    // One frame; false once the game asked to close.
    bool OnIdle();
    // The message loop: idle passes until the window is closed; the exit code.
    int run();

    CMainFrame frame;
};
