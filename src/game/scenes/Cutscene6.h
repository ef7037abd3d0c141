#pragma once
// Before system 6: a boosted start out of the garage with smoking engines.
#include "game/scenes/ContextCutscene.h"


class Cutscene6 : public ContextCutscene {
public:
    Cutscene6();
    ~Cutscene6() override;
    void script() override;
};
