#include "app/shell/CMainApp.h"

#include "app/shell/WMhooks.h"
#include "engine/core/engine/Qel.h"
#include "engine/core/storage/ErrorManager.h"
#include "engine/core/storage/Folders.h"
#include "engine/core/storage/Logger.h"
#include "engine/core/storage/LostFiles.h"
#include "frontend/global/FrontEndPaths.h"
#include "frontend/global/Global.h"
#include "frontend/global/GlobalData.h"
#include "frontend/global/ProfileManager.h"
#include "platform/win32/WinDialog.h"
#include "platform/win32/WinFileIO.h"
#include "platform/win32/WinInstance.h"
#include "platform/win32/WinSync.h"
#include "platform/win32/WinWindow.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

// The lock is named after the executable, case-insensitively, as two copies
// of one program under names that differ only in case are the same program.
std::string instanceName() {
    std::string path = getProgramPath();
    std::string name = path.substr(path.find_last_of('/') + 1);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

HWND raisedWindow = nullptr;

// A later start asked for the game: its window comes to the front.
void raiseWindow() {
    if (raisedWindow)
        SetForegroundWindow(raisedWindow);
}

} // namespace

bool CMainApp::InitInstance(const std::string& commandLine) {
    // A refusal below comes before the window: its box needs the display.
    openDisplayForMessages();
    if (commandLine.find("-U3stop") != std::string::npos) {
        // The running copy closes through its own shutdown; give it the time.
        std::string folder = findUserDataPath();
        std::string refusal;
        if (!folder.empty() && postCloseToRunningInstance(folder, instanceName().c_str(), &refusal))
            Sleep(2000);
        if (!refusal.empty())
            ErrorManager::refuseStart(refusal);
        return false;
    }
    if (isAlreadyRunning()) {
        // Whoever started it again wants the game: it comes to the front,
        // and a terminal hears why nothing else happens.
        const std::string folder = getUserDataPath();
        long process = 0;
        if (!postToRunningInstance(folder, instanceName().c_str(), InstanceRequest::Raise, &process))
            process = lockHolderProcess(folder, instanceName().c_str());
        if (process > 0)
            std::fprintf(stderr, "%s is already running (process %ld)\n", Global::getGameName().c_str(), process);
        else
            std::fprintf(stderr, "%s is already running\n", Global::getGameName().c_str());
        return false;
    }
    removeLeftovers();
    if (!frame.create(APPLICATION_TITLE, (getProgramDirectory() + "/Tovmira-icon.bmp").c_str()))
        return false;
    frame.show();
    raisedWindow = frame.hWnd;
    return true;
}

bool CMainApp::isAlreadyRunning() {
    std::string refusal;
    const bool bHeld = acquireSingleInstance(getUserDataPath(), instanceName().c_str(), &refusal);
    if (!refusal.empty())
        ErrorManager::refuseStart(refusal);
    return !bHeld;
}

void CMainApp::removeLeftovers() {
    // Only the saves' own temporaries: a copy killed while saving leaves its
    // fresh file behind, and with the lock held no save of another copy can
    // be under way.
    const std::vector<std::string> names = {frontEndApplication().gameName + ".cfg", GlobalData::getPath(),
                                            ProfileManager::getPath()};
    for (const std::string& name : removeReplacementLeftovers(getUserDataPath(), names))
        removedLeftovers.push_back("Removed the leftover " + name + " of an unfinished save.");
}

bool CMainApp::OnIdle() {
    const bool bStarted = qel != nullptr;
    const bool bGoOn = WMhooks::doFrame();
    // The log begins with the engine: what happened before waits for it.
    if (!bStarted && qel) {
        for (const std::string& line : removedLeftovers)
            logEvent("CMainApp::removeLeftovers", line);
        removedLeftovers.clear();
    }
    return bGoOn;
}

int CMainApp::run() {
    while (frame.pumpMessages()) {
        pollCloseRequests(raiseWindow);
        // Before the engine exists the pass only waits for the window to
        // come to the front.
        bool bStarted = qel != nullptr;
        if (!OnIdle())
            break;
        if (!bStarted && !qel)
            Sleep(10);
    }
    frame.OnClose();
    raisedWindow = nullptr;
    releaseSingleInstance();
    // The shutdown saved the records and the configuration; one that could
    // not be saved was named on standard error.
    return LostFiles::exitStatus();
}
