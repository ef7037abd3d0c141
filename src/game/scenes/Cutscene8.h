#pragma once
// Before system 8: a boosted take-off past a speed trap; behind it the
// police car waits, sounds its siren and rises after the fighter on two
// flames. The pursuer, its flames and the picture belong to the scene; the
// siren's voice is stopped when the scene closes, skipped or not.
#include "engine/media/audio/SoundChannel.h"
#include "game/scenes/ContextCutscene.h"

class EngineFlame;
class SpriteObject;
class Surface;

class Cutscene8 : public ContextCutscene {
public:
    Cutscene8();
    ~Cutscene8() override;
    void script() override;
    void onClose() override;

    SpriteObject* pursuer = nullptr; // a child
    EngineFlame* flames[2] = {};     // children
    SoundChannel sirenChannel;

protected:
    // The chase as each police scene stages it: where the fighter starts
    // and waits, where the pursuer stands, the picture over it (or none),
    // when the siren sounds and how fast the pursuer rises after that.
    struct Chase {
        double fighterX;
        double waitBefore;
        double waitAfter;
        double pursuerY;
        Surface* picture;
        double sirenAt;
        double riseSpeed;
    };
    explicit Cutscene8(const Chase& chase);

private:
    double sirenAt;
    double riseSpeed;
};
