#pragma once
// A centred line of text at a fixed screen row, shown for a number of
// seconds, steady or blinking. Seconds count nominal frame periods: each
// update takes one frame period off, whatever the real frame time, in
// hidden blink phases too. The font handle belongs to the game global.
// Main thread only.
#include "game/core/GameObject.h"

#include <string>

class ResourceHandle;

class TimedLabel : public GameObject {
public:
    TimedLabel(ResourceHandle* font, int y);
    ~TimedLabel() override;

    // Replaces the text at once. blinkPeriod 0: steady; n > 0: shown while
    // the engine's frame count / n is even, hidden while it is odd.
    void setText(const std::string& text, double seconds, int blinkPeriod);
    // Hides the text.
    void clear();
    void update() override;

    ResourceHandle* font; // not owned
    int y;
    std::string text;
    double timeLeft = 0;
    int blinkPeriod = 0;
};
