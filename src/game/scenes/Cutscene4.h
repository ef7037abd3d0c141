#pragma once
// Before system 4: a boosted take-off into a roadblock, a skid, and the
// way round it at normal speed.
#include "game/scenes/ContextCutscene.h"


class Cutscene4 : public ContextCutscene {
public:
    Cutscene4();
    ~Cutscene4() override;
    void script() override;
};
