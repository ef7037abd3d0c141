#pragma once
// The application: reads the command line, keeps to one running copy per
// user, creates the main window and runs the game on its idle passes until
// the window closes.
#include "app/shell/CMainFrame.h"

#include <string>
#include <vector>

class CMainApp {
public:
    // The window title.
    static constexpr const char* APPLICATION_TITLE = "Vorlack Marozens KPX";

    // False when the process is to end at once without a window: a close
    // request was passed to the running copy ("-U3stop" anywhere in the
    // command line), another copy runs (it is asked to bring its window to
    // the front, and standard error says "Tovmira is already running
    // (process N)."), or there is no display. The data folder is opened and
    // held here, before anything else is made: one that cannot be trusted,
    // made or written, or a lock file or stop socket there that is not the
    // user's own, refuses the start (ErrorManager::refuseStart, naming it and
    // what is wrong with it): the program does not run in another user's
    // place, nor without its folder, nor ends silently.
    bool InitInstance(const std::string& commandLine);
    // Another copy of the program runs under this user.
    bool isAlreadyRunning();
    // With the lock held: removes the temporaries that unfinished saves of
    // the configuration, the record and the profiles left in the data
    // folder, each logged once the log exists.
    void removeLeftovers();
    // One frame; false once the game asked to close.
    bool OnIdle();
    // The message loop: idle passes until the window is closed. The exit
    // code: 0, or LostFiles::SAVE_FAILED_STATUS when a file of the player's
    // could not be saved at the end (each one named on standard error).
    int run();

    CMainFrame frame;
    // Log lines waiting for the engine's log.
    std::vector<std::string> removedLeftovers;
};
