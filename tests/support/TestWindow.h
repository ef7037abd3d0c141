#pragma once
// What the windowed tests share: a scratch data folder named after the
// running test, the main window shown as the program shows it, and the
// configuration of a 640x480 windowed screen with point filtering.
#include "engine/core/MemoryIniFile.h"
#include "platform/win32/WinWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace testsupport {

// A fresh folder <prefix>-<test name>-<pid> in the test scratch area, made
// the data folder of the run.
inline std::filesystem::path makeScratchDataFolder(const std::string& prefix) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::filesystem::path dir = std::filesystem::path(TOV_TEST_DATA) /
                                (prefix + "-" + std::string(info->name()) + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    setenv("U3_APP_DATA_PATH", dir.c_str(), 1);
    return dir;
}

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
