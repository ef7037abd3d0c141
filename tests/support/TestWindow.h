#pragma once
// What the windowed tests share: a scratch data folder named after the
// running test, the main window shown as the program shows it, an engine
// object on that window, and the configuration of a 640x480 windowed screen
// with point filtering.
#include "engine/core/config/MemoryIniFile.h"
#include "platform/win32/WinWindow.h"

#include "support/ScratchFolder.h"
#include "support/TestEngine.h"

#include <gtest/gtest.h>

namespace testsupport {

// The main window, created and shown minimised as the shell does; null with
// the reason in getWindowError() when there is no display.
inline HWND openTestWindow(const char* caption) {
    HWND window = createMainWindow(caption, 640, 480);
    if (window)
        ShowWindow(window, SW_SHOWMINIMIZED);
    return window;
}

inline void configureWindowed640(MemoryIniFile& config) {
    config.setBool("QelGraphics", "bFullScreen", false);
    config.setInt("QelGraphics", "screenWidth", 640);
    config.setInt("QelGraphics", "screenHeight", 480);
    config.setBool("QelGraphics", "bBilinearFilter", false);
}

} // namespace testsupport
