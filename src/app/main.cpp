// The program's entry point, standing in for the front end's application
// shell until it exists: it opens the main window, starts the engine on the
// first pass in which the window is in the foreground (from the executable's
// folder, where the static configuration lies), runs frames over an empty
// screen until the window is closed (SIGINT and SIGTERM close it too), and
// shuts the engine down normally.
#include "engine/core/ErrorManager.h"
#include "engine/core/Folders.h"
#include "engine/core/Logger.h"
#include "engine/core/Qel.h"
#include "engine/media/QelInput.h"
#include "frontend/stack/ContextManager.h"
#include "game/core/GlobalGame.h"
#include "platform/win32/WinSync.h"
#include "platform/win32/WinWindow.h"

#include <cstdio>
#include <exception>

namespace {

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

// A left click in the window captures the mouse again after it was released.
void mouseDown(int x, int y) {
    if (qel && qel->pQelInput)
        qel->pQelInput->acquireMouse(true, D3DXVECTOR3{static_cast<float>(x), static_cast<float>(y), 0});
}

int run() {
    HWND hWnd = createMainWindow("Tovmira", 640, 480);
    if (!hWnd) {
        std::fprintf(stderr, "Tovmira: no window: %s\n", getWindowError());
        return 1;
    }
    WinWindowCallbacks callbacks;
    callbacks.onFocusLost = windowFocusLost;
    callbacks.onFocusGained = windowFocusGained;
    callbacks.onChar = charInput;
    callbacks.onMouseDown = mouseDown;
    setWindowCallbacks(callbacks);
    // Shown normally rather than minimised: the window layer counts a
    // minimised window as inactive, and the engine starts only once the
    // window is in the foreground. The graphics service then gives the window
    // its final style and place.
    ShowWindow(hWnd, SW_SHOWNORMAL);

    while (pumpWindowEvents()) {
        if (!qel) {
            if (GetForegroundWindow() != hWnd) {
                Sleep(10);
                continue;
            }
            changeDirectory(getProgramDirectory());
            qel = new Qel(nullptr, hWnd);
            global = new GlobalGame();
            global->initPreLoader();
            logEvent("WMhooks::doFrame", "Entering game loop.");
        }
        qel->frame(global->contextManager);
        if (global->contextManager->bQuit)
            break;
    }

    delete global;
    global = nullptr;
    delete qel;
    qel = nullptr;
    destroyMainWindow(hWnd);
    return 0;
}

} // namespace

int main() {
    try {
        return run();
    } catch (const std::exception& e) {
        ErrorManager::error("Unhandled exception: %s", e.what());
    } catch (...) {
        ErrorManager::error("%s", "Unhandled exception.");
    }
}
