#pragma once
// Before system 1: the fighter waits at a traffic light that turns after
// four seconds, and a saucer hums across the crossing from left to right,
// its engine panned along with it. The scenery belongs to the scene; the
// engine's voice is stopped when the scene closes, skipped or not.
#include "engine/media/audio/SoundChannel.h"
#include "game/scenes/ContextCutscene.h"

class SpriteObject;

class Cutscene1 : public ContextCutscene {
public:
    Cutscene1();
    ~Cutscene1() override;
    void script() override;
    void onClose() override;

    SpriteObject* saucer = nullptr; // a child
    SoundChannel engineChannel;
};
