#include "app/shell/WMhooks.h"

#include "engine/core/engine/Qel.h"
#include "engine/core/objects/Utilities.h"
#include "engine/core/storage/ErrorManager.h"
#include "engine/core/storage/Folders.h"
#include "engine/core/storage/Logger.h"
#include "engine/media/input/QelInput.h"
#include "frontend/global/FrontEndPaths.h"
#include "frontend/stack/ContextManager.h"
#include "game/core/GlobalGame.h"
#include "platform/win32/WinFileIO.h"
#include "platform/win32/WinInstance.h"
#include "platform/win32/WinShell.h"
#include "platform/win32/WinWindow.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

namespace {

HWND mainWindow = nullptr;

// The exit link is one the program built: a web address, or the name of a
// document beside the executable, which the desktop opens by its full path.
// A document link with a section ("readme.htm#fr") becomes a file:// address,
// the path percent-encoded, since a plain path cannot carry the section.
std::string resolveExitLink(const std::string& link) {
    if (link.find("://") != std::string::npos)
        return link;
    const std::size_t hash = link.find('#');
    const std::string path = getProgramDirectory() + "/" + link.substr(0, hash);
    if (hash == std::string::npos)
        return path;
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string address = "file://";
    for (char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            address += c;
        } else {
            address += '%';
            address += HEX[byte >> 4];
            address += HEX[byte & 15];
        }
    }
    return address + link.substr(hash);
}

// The link is opened after the engine, and with it the log, has ended: a
// failure is added to the end of the closed log in its own line form.
void logAfterShutdown(const std::string& text) {
    std::FILE* log = openOwnFileForWriting(Logger::getLogPath().c_str(), OwnWrite::Append, true);
    if (!log)
        return;
    std::fprintf(log, "\t%s\r\n", text.c_str());
    std::fclose(log);
}

bool frame() {
    if (!qel) {
        if (GetForegroundWindow() != mainWindow)
            return true;
        changeDirectory(getProgramDirectory());
        qel = new Qel(nullptr, mainWindow, frontEndApplication());
        global = new GlobalGame();
        global->initPreLoader();
        logEvent("WMhooks::doFrame", "Entering game loop.");
    }
    qel->frame(global->contextManager);
    return !global->contextManager->bQuit;
}

} // namespace

namespace WMhooks {

void setMainWindow(HWND hWnd) { mainWindow = hWnd; }

bool doFrame() {
    try {
        return frame();
    } catch (const std::exception& e) {
        QEL_ERROR(format("Unhandled exception: %s", e.what()), "WMhooks::doFrame");
    } catch (...) {
        QEL_ERROR("Unhandled exception.", "WMhooks::doFrame");
    }
}

void windowFocusLost() {
    if (!qel)
        return;
    logEvent("WMhooks::windowFocusLost", "Window focus lost.");
    qel->bWindowActive = false;
}

void windowFocusGained() {
    if (!qel)
        return;
    logEvent("WMhooks::windowFocusGained", "Window focus gained.");
    qel->bWindowActive = true;
}

void charInput(int character) {
    if (qel && qel->pQelInput)
        qel->pQelInput->typedChar = character;
}

void mouseDown(int x, int y) {
    if (qel && qel->pQelInput)
        qel->pQelInput->acquireMouse(true, D3DXVECTOR3{static_cast<float>(x), static_cast<float>(y), 0});
}

void shutdown() {
    if (!global)
        return;
    std::string link = global->exitUrl;
    delete global;
    global = nullptr;
    if (qel) {
        delete qel;
        qel = nullptr;
    }
    if (link.empty())
        return;
    const std::string target = resolveExitLink(link);
    errno = 0;
    HINSTANCE result = ShellExecuteA(nullptr, nullptr, target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    if (reinterpret_cast<intptr_t>(result) <= 32)
        logAfterShutdown(format("WMhooks::shutdown(): Could not open '%s': %s.", target.c_str(),
                                errno != 0 ? std::strerror(errno) : "the desktop's handler did not start"));
}

void displayLost() {
    // One being deleted saves on its own way out, and may be part-way gone.
    if (global && !global->bShuttingDown)
        global->saveRecords();
    if (qel) {
        qel->saveConfiguration();
        logEvent("WMhooks::displayLost",
                 "The connection to the display was lost; profiles, record and configuration saved.");
    }
    releaseSingleInstance();
}

} // namespace WMhooks
