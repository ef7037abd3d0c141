#pragma once
// The whole program in a test, as the shell runs it: a scratch folder with
// the static configuration and the data archive as the current folder, a
// scratch data folder, the main window, the engine, a global object and the
// screen stack, frames run through Qel::frame with the screen stack as the
// root, and input given as real window events (keys by their DirectInput
// code, the pointer moved and clicked in the screens' centred logical units).
#include "engine/core/Qel.h"
#include "engine/media/QelGraphics.h"
#include "engine/media/QelInput.h"
#include "engine/core/ClassRegistry.h"
#include "frontend/global/Global.h"
#include "frontend/global/Loader.h"
#include "frontend/stack/ContextManager.h"
#include "platform/dinput8/DInput.h"
#include "platform/win32/WinWindow.h"

#include "support/ScratchFolder.h"

#include <SDL2/SDL.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace testsupport {

// A global object whose game pushes what the test gives it (nothing by default).
class TestGlobal : public Global {
public:
    void bindResources() override {
        if (onBind)
            onBind();
    }
    std::function<void()> onBind;
};

class FrontEndFixture : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        scratch = scratchFolder("frontend");
        fs::create_directories(scratch / "data" / "2.90");
        fs::copy_file(fs::path(TOV_BIN_DIR) / "Tovmira.cfg.static", scratch / "Tovmira.cfg.static");
        fs::create_symlink(fs::path(TOV_BIN_DIR) / "Tovmira.dat", scratch / "Tovmira.dat");
        setenv("U3_APP_DATA_PATH", (scratch / "data").c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        fs::current_path(scratch);
        // A 640 x 480 window, whatever the record's defaults say.
        writeUserConfig("[QelGraphics]\nbFullScreen=No\nscreenWidth=640\nscreenHeight=480\n"
                        "[Qel]\ndefaultLanguage=0\n");
        hWnd = createMainWindow("Tovmira", 640, 480);
        ASSERT_NE(hWnd, nullptr) << getWindowError();
        ShowWindow(hWnd, SW_SHOWNORMAL);
    }
    void TearDown() override {
        shutDown();
        if (hWnd)
            destroyMainWindow(hWnd);
        unsetenv("U3_APP_DATA_PATH");
    }

    // The user's configuration file, as the engine will read it at start.
    void writeUserConfig(const std::string& text) {
        std::ofstream out(scratch / "data" / "2.90" / "Tovmira.cfg", std::ios::binary | std::ios::trunc);
        out << text;
    }
    std::filesystem::path dataFolder() const { return scratch / "data" / "2.90"; }

    // The engine and the global object, with the loader pushed; frames then
    // run the loader until its last step has finished start-up. Frames are
    // paced at framesPerSecond (the record's limit, which the loader applies).
    void startProgram(TestGlobal* g = nullptr, int framesPerSecond = 250) {
        for (int i = 0; i < 2000 && GetForegroundWindow() != hWnd && pumpWindowEvents(); ++i)
            SDL_Delay(5);
        ASSERT_EQ(GetForegroundWindow(), hWnd) << "the test window never came to the front";
        qel = new Qel(nullptr, hWnd);
        // Loading happens once a process; a test program may start up again.
        Loader::currentStep = 0;
        global = g ? g : new TestGlobal();
        global->gameData.maxFps = framesPerSecond;
        global->initPreLoader();
        for (int i = 0; i < 1000 && !global->themeStandard; ++i)
            frame();
        ASSERT_NE(global->themeStandard, nullptr) << "the loader did not finish start-up";
    }
    // The shell's shutdown: the global object, then the engine.
    void shutDown() {
        delete global;
        global = nullptr;
        delete qel;
        qel = nullptr;
    }

    void frame() {
        pumpWindowEvents();
        qel->frame(global->contextManager);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            frame();
    }
    Context* top() { return global->contextManager->getTopContext(); }

    static void keyEvent(int dik, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = static_cast<SDL_Scancode>(sdlScancodeFromDik(dik));
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&e);
    }
    // A key pressed for one frame and released in the next.
    void tapKey(int dik) {
        keyEvent(dik, true);
        frame();
        keyEvent(dik, false);
        frame();
    }
    // A typed character, as the window's text input delivers it.
    static void typeText(const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::snprintf(e.text.text, sizeof e.text.text, "%s", utf8);
        SDL_PushEvent(&e);
    }
    // Moves the pointer to (x, y) in centred logical units, y up.
    void moveMouseTo(float x, float y) {
        for (int i = 0; i < 8; ++i) {
            QelInput* input = qel->pQelInput;
            float scale = static_cast<float>(input->sensitivity * qel->hardwareMouseScaling);
            float dx = (x + 320.0f) - input->mousePos.x;
            float dy = (y + 240.0f) - input->mousePos.y;
            if (std::fabs(dx) < 0.5f && std::fabs(dy) < 0.5f)
                return;
            SDL_Event e{};
            e.type = SDL_MOUSEMOTION;
            e.motion.xrel = static_cast<int>(std::lround(dx / scale));
            e.motion.yrel = static_cast<int>(std::lround(-dy / scale));
            SDL_PushEvent(&e);
            frame();
        }
    }
    static void mouseButton(bool down, int button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = static_cast<Uint8>(button);
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&e);
    }
    // Moves there, presses for one frame, releases, and runs a frame more.
    void clickAt(float x, float y) {
        moveMouseTo(x, y);
        mouseButton(true);
        frame();
        mouseButton(false);
        frame();
    }

    std::filesystem::path scratch;
    HWND hWnd = nullptr;
};

} // namespace testsupport
