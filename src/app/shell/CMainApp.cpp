#include "app/shell/CMainApp.h"

#include "app/shell/WMhooks.h"
#include "engine/core/engine/Qel.h"
#include "engine/core/storage/Folders.h"
#include "platform/win32/WinInstance.h"
#include "platform/win32/WinSync.h"

#include <algorithm>
#include <cctype>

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

} // namespace

bool CMainApp::InitInstance(const std::string& commandLine) {
    if (commandLine.find("-U3stop") != std::string::npos) {
        // The running copy closes through its own shutdown; give it the time.
        std::string folder = findUserDataPath();
        if (!folder.empty() && postCloseToRunningInstance(folder, instanceName().c_str()))
            Sleep(2000);
        return false;
    }
    if (isAlreadyRunning())
        return false;
    if (!frame.create(APPLICATION_TITLE, (getProgramDirectory() + "/Tovmira-icon.bmp").c_str()))
        return false;
    frame.show();
    return true;
}

bool CMainApp::isAlreadyRunning() { return !acquireSingleInstance(getUserDataPath(true), instanceName().c_str()); }

bool CMainApp::OnIdle() { return WMhooks::doFrame(); }

int CMainApp::run() {
    while (frame.pumpMessages()) {
        pollCloseRequests();
        // Before the engine exists the pass only waits for the window to
        // come to the front.
        bool bStarted = qel != nullptr;
        if (!OnIdle())
            break;
        if (!bStarted && !qel)
            Sleep(10);
    }
    frame.OnClose();
    releaseSingleInstance();
    return 0;
}
