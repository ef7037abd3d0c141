#pragma once
// Before system 5: the fighter pauses under a billboard and flies on.
#include "game/scenes/ContextCutscene.h"


class Cutscene5 : public ContextCutscene {
public:
    Cutscene5();
    ~Cutscene5() override;
    void script() override;
};
