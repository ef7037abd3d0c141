#pragma once
// Before system 3: the fighter stops at a gas pump, fills up and leaves.
#include "game/scenes/ContextCutscene.h"


class Cutscene3 : public ContextCutscene {
public:
    Cutscene3();
    ~Cutscene3() override;
    void script() override;
};
