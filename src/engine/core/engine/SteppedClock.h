#pragma once
// A clock that stands still while a frame runs and moves on by one fixed
// step at every wait of the frame pacer (and every sleep): each frame then
// takes exactly that step, whatever the machine's speed, and nothing ever
// sleeps. For replaying a run frame for frame (the whole-game run, the scene
// tests). Installed as the engine's TimeSource before the engine starts and
// removed after it has gone. Main thread only.
#include <cstdint>

class SteppedClock {
public:
    // Installs the clock at time 0 with the step in seconds (rounded to whole
    // nanoseconds; a step that is not positive and finite is fatal).
    static void install(double stepSeconds);
    // Gives the engine the platform's clock back.
    static void uninstall();
    // The clock's seconds since install.
    static double now();
    // Moves the clock on by that many steps (and no more).
    static void advance(int steps);

    static inline std::int64_t nanoseconds = 0;
    static inline std::int64_t stepNanoseconds = 0;
};
