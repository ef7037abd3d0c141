#pragma once
// A scratch folder as the current folder, data folder and home, the static
// configuration copied into it, and the main window shown; each test starts
// and stops the engine itself.
#include "engine/core/engine/Context.h"
#include "engine/core/engine/Qel.h"
#include "frontend/global/FrontEndPaths.h"
#include "platform/win32/WinWindow.h"

#include "support/EngineLog.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

using testsupport::readLog;

class EngineWindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        scratch = testsupport::scratchFolder("engine");
        fs::create_directories(scratch / "data");
        fs::create_directories(scratch / "home");
        fs::copy_file(fs::path(TOV_BIN_DIR) / "Tovmira.cfg.static", scratch / "Tovmira.cfg.static");
        setenv("U3_APP_DATA_PATH", (scratch / "data").string().c_str(), 1);
        setenv("HOME", (scratch / "home").string().c_str(), 1);
        unsetenv("XDG_DATA_HOME");
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        fs::current_path(scratch);

        hWnd = createMainWindow("Tovmira", 640, 480);
        ASSERT_NE(hWnd, nullptr) << getWindowError();
        ShowWindow(hWnd, SW_SHOWMINIMIZED);
    }
    void TearDown() override {
        if (hWnd)
            destroyMainWindow(hWnd);
    }

    static void writeFile(const fs::path& path, const std::string& text) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }
    // Replaces the static configuration beside the program.
    void writeStaticConfig(const std::string& text) { writeFile(scratch / "Tovmira.cfg.static", text); }
    // The user's configuration, as the engine will find it.
    void writeUserConfig(const std::string& text) {
        fs::create_directories(scratch / "data" / "2.90");
        writeFile(scratch / "data" / "2.90" / "Tovmira.cfg", text);
    }

    void frames(Context* root, int n) {
        for (int i = 0; i < n; ++i) {
            pumpWindowEvents();
            qel->frame(root);
        }
    }

    fs::path scratch;
    HWND hWnd = nullptr;
};

