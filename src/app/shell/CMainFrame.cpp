#include "app/shell/CMainFrame.h"

#include "app/shell/WMhooks.h"
#include "platform/win32/WinIcon.h"
#include "platform/win32/WinWindow.h"

#include <cstdio>

namespace {
void onFocusLost() { CMainFrame::OnActivate(false); }
void onFocusGained() { CMainFrame::OnActivate(true); }
} // namespace

bool CMainFrame::create(const char* title, const char* iconPath) {
    hWnd = createMainWindow(title, 640, 480);
    if (!hWnd) {
        std::fprintf(stderr, "%s: no window: %s\n", title, getWindowError());
        return false;
    }
    setWindowIconFromFile(hWnd, iconPath);
    WinWindowCallbacks callbacks;
    callbacks.onFocusLost = onFocusLost;
    callbacks.onFocusGained = onFocusGained;
    callbacks.onChar = OnChar;
    callbacks.onMouseDown = OnLButtonDown;
    callbacks.onDisplayLost = WMhooks::displayLost;
    setWindowCallbacks(callbacks);
    WMhooks::setMainWindow(hWnd);
    return true;
}

void CMainFrame::show() {
    // Shown normally rather than minimised: the window layer counts a
    // minimised window as inactive, and the engine starts only once the
    // window is in the foreground. The graphics service then gives the window
    // its final style and place.
    ShowWindow(hWnd, SW_SHOWNORMAL);
}

bool CMainFrame::pumpMessages() { return pumpWindowEvents(); }

void CMainFrame::OnClose() {
    WMhooks::shutdown();
    destroyMainWindow(hWnd);
    hWnd = nullptr;
}

void CMainFrame::OnLButtonDown(int x, int y) { WMhooks::mouseDown(x, y); }

void CMainFrame::OnChar(int character) { WMhooks::charInput(character); }

void CMainFrame::OnActivate(bool bActive) {
    if (bActive)
        WMhooks::windowFocusGained();
    else
        WMhooks::windowFocusLost();
}
