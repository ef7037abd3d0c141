#pragma once
// The main window's message handlers: each passes its message on to the
// engine's hooks. Closing the window, by its close box, by a quit signal, by
// a close request from another start or by the game's own quit, always takes
// OnClose, which shuts the game down before the window goes.
#include "platform/win32/WinTypes.h"

class CMainFrame {
public:
    // Creates the window (hidden) with the application title and icon and
    // registers the handlers. False when there is no display.
    bool create(const char* title, const char* iconPath);
    // Shows the window and makes it the one the engine starts on.
    void show();
    // Runs the handlers of pending window messages; false once the window
    // was asked to close.
    bool pumpMessages();
    // Shutdown through the hooks, then the window is destroyed.
    void OnClose();

    static void OnLButtonDown(int x, int y);
    static void OnChar(int character);
    static void OnActivate(bool bActive);

    HWND hWnd = nullptr;
};
