/*
 * Prints a centred line while its countdown is above zero, skipping the print in hidden blink
 * phases. Setting a text restarts the countdown; clearing zeroes it but keeps the string.
 */
#include "game/effects/TimedLabel.h"

#include "engine/core/engine/Qel.h"
#include "engine/media/text/FontQuad.h"
#include "game/core/ResourceHandle.h"

TimedLabel::TimedLabel(ResourceHandle* f, int row) : font(f), y(row) {}

TimedLabel::~TimedLabel() = default;

void TimedLabel::setText(const std::string& newText, double seconds, int blink) {
    text = newText;
    timeLeft = seconds;
    blinkPeriod = blink;
}

void TimedLabel::clear() { timeLeft = 0; }

void TimedLabel::update() {
    if (timeLeft <= 0)
        return;
    // Unsigned, so that the phase keeps alternating past the counter's wrap.
    bool bHiddenPhase = blinkPeriod > 0 &&
                        (static_cast<unsigned>(qel->frameCount) / static_cast<unsigned>(blinkPeriod)) % 2 == 1;
    // With a blinkPeriod of 10, frames 0 to 9 show the text and 10 to 19 hide it. The phase
    // follows the global frame count, so a new text may start hidden.
    if (!bHiddenPhase)
        font->print(320, y, text, FONT_ALIGN_CENTER);
    timeLeft -= qel->timer.period;
}
