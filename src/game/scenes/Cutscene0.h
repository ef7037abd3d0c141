#pragma once
// The player selection at the start of a game: the burger joint, a fighter
// for each player showing that player's fire key, and "start your engines!".
// A player joins by pressing fire (player 1 also by a mouse click) and that
// fighter takes off; the first fighter that joined ends the scene when it
// has flown off the top. Nothing else ends it: it cannot be skipped, and
// the embedded fighter of the base is not used. Main thread only.
#include "game/scenes/ContextCutscene.h"

class Cutscene0 : public ContextCutscene {
public:
    Cutscene0();
    ~Cutscene0() override;
};
