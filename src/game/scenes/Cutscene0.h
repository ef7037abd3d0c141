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
    // The row of the blinking title; the hint under the fighters stands on
    // HINT_ROW, or higher where a font's line that tall would leave no
    // empty row between its descenders and the screen's bottom edge.
    static constexpr int TITLE_ROW = 100;
    static constexpr int HINT_ROW = 465;
    static int hintRow(int lineHeight);

    Cutscene0();
    ~Cutscene0() override;
};
