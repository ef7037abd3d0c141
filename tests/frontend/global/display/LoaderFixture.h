#pragma once
// The whole program's start-up on a window under the test display: a scratch
// folder as current folder, data folder and home, the static configuration
// and the data archive beside it, the engine, the game's global object and
// its first half of start-up (the loader pushed). Tests then run frames and
// push input the way the window delivers it. Shared by the front end's
// windowed tests.
#include "engine/core/ClassRegistry.h"
#include "engine/core/Logger.h"
#include "engine/core/Qel.h"
#include "engine/media/MemoryImageFile.h"
#include "engine/media/QelGraphics.h"
#include "engine/media/QelInput.h"
#include "frontend/global/Global.h"
#include "frontend/global/Loader.h"
#include "frontend/stack/ContextManager.h"
#include "frontend/screens/ContextMain.h"
#include "platform/win32/WinWindow.h"

#include "support/ScratchFolder.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace frontendtest {

namespace fs = std::filesystem;

// The log's messages without their time prefixes.
inline std::vector<std::string> readLog(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::size_t tab = line.find('\t');
        if (tab == std::string::npos || (line[0] != '+' && line[0] != '\t'))
            continue;
        lines.push_back(line.substr(tab + 1));
    }
    return lines;
}

inline UColor pixel(const MemoryImageFile& image, int x, int y) { return image.pImageData[y * image.width + x]; }

// A global object whose game, as the front end sees it, pushes the main menu.
class MenuGlobal : public Global {
public:
    void bindResources() override {
        auto* menu = new ContextMain();
        menu->bDeleteWhenPopped = true;
        contextManager->pushContext(menu);
    }
};

class StartupFixture : public ::testing::Test {
protected:
    void SetUp() override {
        scratch = testsupport::scratchFolder("frontend");
        fs::create_directories(scratch / "data" / "2.90");
        fs::create_directories(scratch / "home");
        fs::copy_file(fs::path(TOV_BIN_DIR) / "Tovmira.cfg.static", scratch / "Tovmira.cfg.static");
        fs::create_symlink(fs::path(TOV_BIN_DIR) / "Tovmira.dat", scratch / "Tovmira.dat");
        setenv("U3_APP_DATA_PATH", (scratch / "data").string().c_str(), 1);
        setenv("HOME", (scratch / "home").string().c_str(), 1);
        unsetenv("XDG_DATA_HOME");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        fs::current_path(scratch);
        hWnd = createMainWindow("Tovmira", 640, 480);
        ASSERT_NE(hWnd, nullptr) << getWindowError();
        ShowWindow(hWnd, SW_SHOWMINIMIZED);
    }
    void TearDown() override {
        stop();
        if (hWnd)
            destroyMainWindow(hWnd);
        unsetenv("U3_APP_DATA_PATH");
    }

    void writeFile(const fs::path& path, const std::string& text) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }
    // The user's configuration: windowed 640 x 480 plus the given lines.
    void writeUserConfig(const std::string& extra) {
        writeFile(scratch / "data" / "2.90" / "Tovmira.cfg",
                  "[QelGraphics]\nbFullScreen=No\nscreenWidth=640\nscreenHeight=480\nbBilinearFilter=No\n" + extra);
    }
    void writeStaticConfig(const std::string& text) { writeFile(scratch / "Tovmira.cfg.static", text); }

    // The engine, the global object and the loader, as the first frame of
    // the program makes them.
    void start() {
        qel = new Qel(nullptr, hWnd);
        logPath = qel->pLogger->logPath;
        // Once a process in the program; a test program starts up again.
        Loader::currentStep = 0;
        ClassRegistry::instance()->records.clear();
        global = new MenuGlobal();
        global->initPreLoader();
    }
    void stop() {
        delete global;
        global = nullptr;
        delete qel;
        qel = nullptr;
    }
    // One frame of the program. Tests run side by side on one display, so
    // another test's window may take the focus at any time: after the
    // window's events the test's window is brought to the front again, as a
    // player would click into it, and buttons the test holds are reported
    // held again (losing the focus releases them).
    void frame() {
        pumpWindowEvents();
        SDL_Event focus{};
        focus.type = SDL_WINDOWEVENT;
        focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
        SDL_PushEvent(&focus);
        for (Uint8 button : heldButtons)
            pushButton(button, true);
        qel->frame(global->contextManager);
    }
    // Frames until the condition holds; false after the limit.
    bool framesUntil(const std::function<bool()>& condition, int limit = 400) {
        for (int i = 0; i < limit; ++i) {
            if (condition())
                return true;
            frame();
        }
        return condition();
    }

    // Moves the pointer to the logical point (x, y; y up) with relative
    // motion as the mouse reports it, and runs a frame.
    void movePointerTo(float x, float y) {
        QelInput* input = qel->pQelInput;
        double scale = input->sensitivity * qel->hardwareMouseScaling;
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.xrel = static_cast<int>(std::lround((x - input->mousePos.x) / scale));
        e.motion.yrel = static_cast<int>(std::lround(-(y - input->mousePos.y) / scale));
        SDL_PushEvent(&e);
        frame();
    }
    void mouseButton(Uint8 button, bool bDown) {
        std::erase(heldButtons, button);
        if (bDown)
            heldButtons.push_back(button);
        pushButton(button, bDown);
    }
    static void pushButton(Uint8 button, bool bDown) {
        SDL_Event e{};
        e.type = bDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = button;
        SDL_PushEvent(&e);
    }
    // A press and release at the logical point, a frame each.
    void clickAt(float x, float y, Uint8 button = SDL_BUTTON_LEFT) {
        movePointerTo(x, y);
        mouseButton(button, true);
        frame();
        mouseButton(button, false);
        frame();
    }

    // The last frame as it was drawn.
    std::unique_ptr<MemoryImageFile> backBuffer() {
        bool bOk = false;
        std::unique_ptr<MemoryImageFile> image(qel->pQelGraphics->grabBackBuffer(&bOk));
        EXPECT_TRUE(bOk);
        return image;
    }

    std::vector<std::string> log() { return readLog(logPath); }
    bool logHas(const std::string& line) {
        for (const std::string& l : log())
            if (l == line)
                return true;
        return false;
    }

    fs::path scratch;
    HWND hWnd = nullptr;
    std::string logPath;
    std::vector<Uint8> heldButtons;
};

} // namespace frontendtest
