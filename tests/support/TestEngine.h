#pragma once
// An engine object on a window the caller made, for the windowed tests and
// the benchmarks: made without services, and taken down in the order the
// tests rely on.
#include "engine/core/config/MemoryIniFile.h"
#include "engine/core/engine/Qel.h"
#include "frontend/global/FrontEndPaths.h"
#include "platform/win32/WinWindow.h"

#include <cstdlib>
#include <memory>

namespace testsupport {

// An engine object without services for the game, on the window, with an empty
// configuration of its own; the test adds the services it needs.
inline std::unique_ptr<Qel> openTestEngine(HWND window) {
    auto engine = std::make_unique<Qel>(QelWithoutServices{}, frontEndApplication());
    engine->hWindowHandle = window;
    engine->pConfig = new MemoryIniFile("");
    return engine;
}

// Ends the engine object openTestEngine made: the graphics service goes
// first, the configuration without being saved, the other services with the
// engine object. Then closes the window and drops the data folder that
// makeScratchDataFolder may have set.
inline void closeTestEngine(std::unique_ptr<Qel>& engine, HWND window) {
    if (engine) {
        delete engine->pQelGraphics;
        engine->pQelGraphics = nullptr;
        delete engine->pConfig;
        engine->pConfig = nullptr;
        engine.reset();
    }
    qel = nullptr;
    destroyMainWindow(window);
    unsetenv("U3_APP_DATA_PATH");
}

} // namespace testsupport
