/*
 * Counts back and forth between two bounds, with random starts on request.
 */
#include "game/core/Oscillator.h"

#include "engine/core/engine/QelRandom.h"

Oscillator::Oscillator(int min, int max, int value, int direction) { init(min, max, value, direction); }

void Oscillator::init(int min, int max, int startValue, int startDirection) {
    minValue = min;
    maxValue = max;
    // Bounds 2 and 6 give 2 to 5. A fixed start of -1 cannot be asked for.
    if (startValue == -1)
        value = max > min ? min + qelRand() % (max - min) : min;
    else
        value = startValue;
    if (startDirection == 0)
        direction = (qelRand() & 1) ? 1 : -1;
    else
        direction = startDirection;
}

int Oscillator::step() {
    if (value <= minValue)
        direction = 1;
    if (value >= maxValue)
        direction = -1;
    value += direction;
    // With equal bounds the step leaves the range and is pulled back here.
    if (value < minValue)
        value = minValue;
    else if (value > maxValue)
        value = maxValue;
    return value;
}
