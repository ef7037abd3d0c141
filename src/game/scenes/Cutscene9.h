#pragma once
// Before system 9: the police chase again, the pursuer rising from the
// bottom edge sooner and twice as fast, with no picture.
#include "game/scenes/Cutscene8.h"

class Cutscene9 : public Cutscene8 {
public:
    Cutscene9();
    ~Cutscene9() override;
};
