/*
 * Runs two countdowns in sequence on update: first the delay, then the display time, during which
 * the text is printed centred at the object's position.
 */
#include "game/effects/TimedMessage.h"

#include "engine/core/engine/Qel.h"
#include "engine/media/text/FontQuad.h"
#include "game/core/ResourceHandle.h"
#include "localisation/Language.h"

TimedMessage::TimedMessage(double atX, double atY, StringId id, ResourceHandle* f, double wait, double shown)
    : SpriteObject(atX, atY, nullptr), stringId(id), font(f), delay(wait), duration(shown) {}

TimedMessage::~TimedMessage() = default;

void TimedMessage::update() {
    if (delay > 0) {
        delay -= qel->timer.period;
        // The update that uses up the delay still draws nothing; the text first appears on the
        // next one.
        return;
    }
    if (duration > 0) {
        font->print(x, y, qel->pLanguage->getString(stringId), FONT_ALIGN_CENTER);
        duration -= qel->timer.period;
    }
}
