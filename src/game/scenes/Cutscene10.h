#pragma once
// Before system 10: the fighter stands still, caught by the police; a
// whistle and a groan.
#include "game/scenes/ContextCutscene.h"


class Cutscene10 : public ContextCutscene {
public:
    Cutscene10();
    ~Cutscene10() override;
    void script() override;
};
