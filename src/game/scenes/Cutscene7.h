#pragma once
// Before system 7: a boosted take-off at a crossing while a saucer comes
// in from the left, skids to a stop with a horn, waits, and races away
// with its engine panned along. The engine's voice is stopped when the
// scene closes, skipped or not.
#include "engine/media/audio/SoundChannel.h"
#include "game/scenes/ContextCutscene.h"

class SpriteObject;

class Cutscene7 : public ContextCutscene {
public:
    Cutscene7();
    ~Cutscene7() override;
    void script() override;
    void onClose() override;

    SpriteObject* saucer = nullptr; // a child
    double saucerSpeed = 5.0;
    SoundChannel engineChannel;
};
