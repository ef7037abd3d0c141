#pragma once
// A counter that bounces between two bounds, one step per call: from the
// minimum it counts up to the maximum and back, visiting each end once per
// swing. Used for a formation's sideways sway, ping-pong animation frames
// and pulsing effects. Bounds changed by the owner take effect at the next
// step. A plain value; random starts come from the engine's generator.
struct Oscillator {
    // All four fields 0, then init.
    Oscillator(int min, int max, int value, int direction);

    // value -1 starts at a random value in [min, max) (min itself when the
    // range is empty); direction 0 picks +1 or -1 at random. The value is
    // drawn before the direction.
    void init(int min, int max, int value, int direction);
    // Turns at the bounds, moves one step and stays within them; returns the
    // new value.
    int step();

    int minValue = 0;
    int maxValue = 0;
    int value = 0;
    int direction = 0;
};
