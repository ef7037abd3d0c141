#pragma once
// How many worker threads Mesa's software rasteriser runs. By default it
// starts one per core, and for frames as small as this game's the threads
// spend more time waking each other than drawing. One thread costs about as
// little processor time as drawing on the calling thread (half the default's
// in the menu, a third less in play) and still finishes a frame in a few
// milliseconds of its 40, while the game's own work goes on beside it.
//
// The driver reads LP_NUM_THREADS once, when GL first opens the display (the
// first window made for GL or the first context), so this must run before
// either. It sets the variable only when the user has not set it and only
// when GL is asked for the software rasteriser; a hardware driver never reads
// it. Header-only, so that the benchmarks' plain floor program makes the same
// choice without the engine.
#include <cstdlib>
#include <cstring>

// The thread count chosen for the software rasteriser.
inline constexpr const char* SOFTWARE_RASTERISER_THREADS = "1";

// Whether GL is asked for a software rasteriser through its environment.
inline bool softwareRasteriserRequested() {
    const char* always = std::getenv("LIBGL_ALWAYS_SOFTWARE");
    if (always && *always && std::strcmp(always, "0") != 0 && std::strcmp(always, "false") != 0)
        return true;
    const char* driver = std::getenv("GALLIUM_DRIVER");
    return driver && (std::strcmp(driver, "llvmpipe") == 0 || std::strcmp(driver, "softpipe") == 0);
}

// Sets LP_NUM_THREADS for a software rasteriser the user has not tuned.
inline void chooseRasteriserThreads() {
    if (std::getenv("LP_NUM_THREADS") || !softwareRasteriserRequested())
        return;
    setenv("LP_NUM_THREADS", SOFTWARE_RASTERISER_THREADS, 0);
}
