#pragma once
// How many worker threads Mesa's software rasteriser runs. By default it
// starts one per core, and for frames as small as this game's the threads
// spend more time waking each other than drawing. Measured over the whole
// game, one thread costs the least processor time of the counts that keep
// the rasteriser off the game's own thread (over a quarter less than the
// default in play; drawing on the game's own thread costs a little less
// still, but leaves that thread the whole of every frame), and its slowest
// frame takes about half of its 40 ms.
//
// The software rasteriser is what GL falls back to wherever no hardware
// driver serves the display (an X server without one, a virtual frame
// buffer, a remote display), whether or not the user asked for it, so the
// count is chosen whenever the user has not set it; a hardware driver never
// reads the variable. The driver reads LP_NUM_THREADS once, when GL first
// opens the display (the first window made for GL or the first context), so
// this must run before either. Header-only, so that the benchmarks' plain
// floor program makes the same choice without the engine, and their peers
// are given the same count.
#include <cstdlib>

// The thread count chosen for the software rasteriser.
inline constexpr const char* SOFTWARE_RASTERISER_THREADS = "1";
inline constexpr const char* RASTERISER_THREADS_VARIABLE = "LP_NUM_THREADS";

// Sets LP_NUM_THREADS unless the user has set it (even to nothing).
inline void chooseRasteriserThreads() {
    setenv(RASTERISER_THREADS_VARIABLE, SOFTWARE_RASTERISER_THREADS, 0);
}
