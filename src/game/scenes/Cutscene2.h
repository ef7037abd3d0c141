#pragma once
// Before system 2: the fighter takes off past an attention sign, a pig
// falls across its way and the fighter swerves with a skid and a horn.
#include "game/scenes/ContextCutscene.h"

class SpriteObject;

class Cutscene2 : public ContextCutscene {
public:
    Cutscene2();
    ~Cutscene2() override;
    void script() override;

    SpriteObject* pig = nullptr; // a child
};
