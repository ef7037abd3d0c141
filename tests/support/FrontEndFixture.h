#pragma once
// The whole program in a test, as the shell runs it: a scratch folder with
// the static configuration and the data archive as the current folder, a
// scratch data folder and home, the main window, the engine, a global object
// and the screen stack, frames run through Qel::frame with the screen stack
// as the root, input given as real window events (keys by their DirectInput
// code, the pointer moved and clicked in the screens' centred logical units),
// and what was drawn read back from the back buffer.
//
// Every windowed test case runs on an X server of its own, so the test's
// window keeps the focus: a key or button pushed down stays down until the
// test lets it go.
//
// A test starts the program in one of three ways: startProgram (the real
// loader run to its end with a global object of the test's), startWithBase
// (the same with a screen at the bottom of the stack that never ends), or
// startEngine and startLoader for a test that watches the loader itself or
// builds its own resources without it.
#include "engine/core/engine/Context.h"
#include "engine/core/engine/Qel.h"
#include "engine/core/storage/Logger.h"
#include "engine/media/graphics/QelGraphics.h"
#include "engine/media/images/MemoryImageFile.h"
#include "engine/media/input/QelInput.h"
#include "frontend/global/FrontEndPaths.h"
#include "frontend/global/Global.h"
#include "frontend/global/Loader.h"
#include "frontend/screens/ContextLogo.h"
#include "frontend/stack/ContextManager.h"
#include "platform/d3d8/D3D8.h"
#include "platform/dinput8/DInput.h"
#include "platform/dinput8/DikCodes.h"
#include "platform/win32/WinWindow.h"

#include "support/BackBufferPixels.h"
#include "support/EngineLog.h"
#include "support/ScratchFolder.h"

#include <SDL2/SDL.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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
    // The folders, the user's configuration (a 640 x 480 window in the first
    // language) and the window, shown; the engine is started by the test.
    void SetUp() override {
        namespace fs = std::filesystem;
        // Death tests run the test again in a child, beside SDL's threads.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // A fatal error prints its text instead of waiting on a dialog.
        setenv("TOV_NO_DIALOGS", "1", 1);
        scratch = scratchFolder("frontend");
        fs::create_directories(scratch / "data" / "2.90");
        fs::create_directories(scratch / "home");
        fs::copy_file(fs::path(TOV_BIN_DIR) / "Tovmira.cfg.static", scratch / "Tovmira.cfg.static");
        fs::create_symlink(fs::path(TOV_BIN_DIR) / "Tovmira.dat", scratch / "Tovmira.dat");
        setenv("U3_APP_DATA_PATH", (scratch / "data").c_str(), 1);
        setenv("HOME", (scratch / "home").c_str(), 1);
        unsetenv("XDG_DATA_HOME");
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        previousFolder = fs::current_path();
        fs::current_path(scratch);
        // A 640 x 480 window, whatever the record's defaults say.
        writeUserConfig("[QelGraphics]\nbFullScreen=No\nscreenWidth=640\nscreenHeight=480\n"
                        "[Qel]\ndefaultLanguage=0\n");
        hWnd = createMainWindow("Tovmira", 640, 480);
        ASSERT_NE(hWnd, nullptr) << getWindowError();
        ShowWindow(hWnd, SW_SHOWNORMAL);
    }
    // Shuts the program down, closes the window and drops the scratch folder
    // of a test that passed (a failed one's is kept to look at).
    void TearDown() override {
        shutDown();
        if (hWnd)
            destroyMainWindow(hWnd);
        hWnd = nullptr;
        unsetenv("U3_APP_DATA_PATH");
        if (!previousFolder.empty())
            std::filesystem::current_path(previousFolder);
        if (!HasFailure() && !scratch.empty())
            std::filesystem::remove_all(scratch);
    }

    // The user's configuration file, as the engine will read it at start.
    void writeUserConfig(const std::string& text) { writeFile(dataFolder() / "Tovmira.cfg", text); }
    // The user's configuration of a 640 x 480 window with point filtering,
    // the given lines after it.
    void writeWindowedConfig(const std::string& extra = "") {
        writeUserConfig("[QelGraphics]\nbFullScreen=No\nscreenWidth=640\nscreenHeight=480\nbBilinearFilter=No\n" +
                        extra);
    }
    // The static configuration beside the program, in place of the built one.
    void writeStaticConfig(const std::string& text) { writeFile(scratch / "Tovmira.cfg.static", text); }
    static void writeFile(const std::filesystem::path& path, const std::string& text) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }
    std::filesystem::path dataFolder() const { return scratch / "data" / "2.90"; }

    // The engine on the window, as the program's first frame makes it; no
    // global object yet. A fatal failure when the window does not come to
    // the front (callers check with ASSERT_NO_FATAL_FAILURE).
    void startEngine() {
        for (int i = 0; i < 2000 && GetForegroundWindow() != hWnd && pumpWindowEvents(); ++i)
            SDL_Delay(5);
        ASSERT_EQ(GetForegroundWindow(), hWnd) << "the test window never came to the front";
        qel = new Qel(nullptr, hWnd, frontEndApplication());
        logPath = qel->pLogger->logPath;
    }
    // The global object's first half of start-up (the loader pushed; no
    // frame run yet) on the started engine. The fixture owns the object.
    void startLoader(Global* g) {
        // Loading happens once a process; a test program may start up again.
        Loader::currentStep = 0;
        global = g;
        global->initPreLoader();
    }
    // Frames until the loader's last step has finished start-up.
    void runLoader() {
        for (int i = 0; i < 1000 && !global->themeStandard; ++i)
            frame();
        ASSERT_NE(global->themeStandard, nullptr) << "the loader did not finish start-up";
    }
    // The engine and the global object, with the loader pushed; frames then
    // run the loader until its last step has finished start-up. Frames are
    // paced at framesPerSecond (the record's limit, which the loader applies).
    void startProgram(TestGlobal* g = nullptr, int framesPerSecond = 250) {
        ASSERT_NO_FATAL_FAILURE(startEngine());
        if (!g)
            g = new TestGlobal();
        g->gameData.maxFps = framesPerSecond;
        startLoader(g);
        runLoader();
    }
    // The program started with a bare screen at the bottom of the stack that
    // never ends (`base`), pushed where the game pushes its first screens, so
    // that the screens under test can be pushed over it; bind runs just
    // after, above it. Returns once start-up's own screens are gone.
    void startWithBase(const std::function<void()>& bind = nullptr) {
        auto* g = new TestGlobal();
        g->onBind = [this, bind] {
            base = new Context();
            base->bEscapeCloses = false;
            base->bDeleteWhenPopped = true;
            global->contextManager->pushContext(base);
            if (bind)
                bind();
        };
        ASSERT_NO_FATAL_FAILURE(startProgram(g));
        letStartUpScreensGo();
        if (!bind) {
            EXPECT_EQ(top(), base) << "start-up's own screens did not end";
        }
    }
    // Frames until neither the auto-configuration nor the logo is on top; the
    // logo is finished rather than waited for.
    void letStartUpScreensGo() {
        for (int i = 0; i < 200; ++i) {
            Context* t = top();
            if (auto* logo = dynamic_cast<ContextLogo*>(t))
                logo->bFinished = true;
            else if (t && std::string(t->getClassInfo()->name) != "ContextAutoConfigure")
                return;
            frame();
        }
        FAIL() << "start-up screens did not go";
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
    // Frames until the condition holds; false after the limit.
    bool framesUntil(const std::function<bool()>& condition, int limit = 400) {
        for (int i = 0; i < limit && !condition(); ++i)
            frame();
        return condition();
    }
    // Frames until the screen's own clock has moved on by at least seconds.
    void runFor(Context* screen, double seconds) {
        double end = screen->time + seconds;
        for (int i = 0; i < 1000 && screen->time < end; ++i)
            frame();
    }
    Context* top() { return global->contextManager->getTopContext(); }
    // The children of a screen (or any object) of the class, in their order.
    template <class T>
    static std::vector<T*> childrenOf(QelBase* parent) {
        std::vector<T*> found;
        for (BasicLink* link = parent->first; link; link = link->next)
            if (auto* child = dynamic_cast<T*>(static_cast<QelBase*>(link)))
                found.push_back(child);
        return found;
    }
    template <class T>
    T* topAs() {
        return dynamic_cast<T*>(top());
    }
    // Pushed, and frames run: the first enters it, the next has it on top
    // with its input read (a stack that has not read input yet acquires its
    // devices on the first read).
    template <class T>
    T* push(T* screen, int enterFrames = 2) {
        global->contextManager->pushContext(screen);
        frames(enterFrames);
        return screen;
    }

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
    // Types the key, with Shift held down a frame before when asked (keys
    // that go down in the same frame count as the lowest one alone).
    void typeKey(int dik, bool bShift = false) {
        if (bShift) {
            keyEvent(DIK_LSHIFT, true);
            frame();
        }
        tapKey(dik);
        if (bShift) {
            keyEvent(DIK_LSHIFT, false);
            frame();
        }
    }
    // A typed character, as the window's text input delivers it.
    static void typeText(const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::snprintf(e.text.text, sizeof e.text.text, "%s", utf8);
        SDL_PushEvent(&e);
    }
    // Moves the pointer to (x, y) in centred logical units, y up, by relative
    // motion as the mouse reports it, a frame a step; no frame when it is
    // there already. Whether it got there (within half a unit).
    bool moveMouseTo(float x, float y) {
        for (int step = 0;; ++step) {
            QelInput* input = qel->pQelInput;
            float scale = static_cast<float>(input->sensitivity * qel->hardwareMouseScaling);
            float dx = (x + 320.0f) - input->mousePos.x;
            float dy = (y + 240.0f) - input->mousePos.y;
            if (std::fabs(dx) < 0.5f && std::fabs(dy) < 0.5f)
                return true;
            if (step == 8)
                return false;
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
    // A press for one frame where the pointer is, and the release in the next.
    void click(int button = SDL_BUTTON_LEFT) {
        mouseButton(true, button);
        frame();
        mouseButton(false, button);
        frame();
    }
    // Moves there, presses for one frame, releases, and runs a frame more.
    void clickAt(float x, float y, int button = SDL_BUTTON_LEFT) {
        moveMouseTo(x, y);
        click(button);
    }

    // The last frame as it was drawn.
    std::unique_ptr<MemoryImageFile> backBuffer() {
        bool bOk = false;
        std::unique_ptr<MemoryImageFile> image(qel->pQelGraphics->grabBackBuffer(&bOk));
        EXPECT_TRUE(bOk);
        return image;
    }
    // The screen stack drawn once more on black, outside a frame, and read
    // back.
    std::unique_ptr<MemoryImageFile> snapshot() {
        QelGraphics* graphics = qel->pQelGraphics;
        graphics->clear(UColor(0xFF000000u));
        graphics->dxDevice->BeginScene();
        global->contextManager->renderFrame();
        graphics->dxDevice->EndScene();
        return backBuffer();
    }

    // The engine's log so far, message by message.
    std::vector<std::string> log() { return readLog(logPath); }
    bool logHas(const std::string& line) {
        for (const std::string& l : log())
            if (l == line)
                return true;
        return false;
    }

    std::filesystem::path scratch;
    HWND hWnd = nullptr;
    std::string logPath;
    // The screen at the bottom of the stack that startWithBase pushes.
    Context* base = nullptr;

private:
    std::filesystem::path previousFolder;
};

} // namespace testsupport
