#pragma once
// A localised text that comes up after a delay at a screen position and
// stays for a while, then shows nothing until its owner goes. Seconds count
// nominal frame periods, one per update. The text is looked up in the
// current language each time it is drawn. Main thread only.
#include "game/core/SpriteObject.h"
#include "localisation/StringId.h"

class ResourceHandle;

class TimedMessage : public SpriteObject {
public:
    TimedMessage(double x, double y, StringId stringId, ResourceHandle* font, double delay, double duration);
    ~TimedMessage() override;
    void update() override;

    StringId stringId;
    ResourceHandle* font; // not owned
    double delay;
    double duration;
};
