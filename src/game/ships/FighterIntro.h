#pragma once
// A fighter of the player selection: it waits on the ground under the name
// of its player's fire key (player 0 also shows the mouse button). A new
// press of that key (or of mouse button 0 for player 0) joins the player to
// the running game, which from then on is no longer finished; a second
// later the fighter takes off with smoke and flies off the top, and the
// first to get there ends the selection scene (the top screen).
#include "game/ships/Fighter.h"

class FighterIntro : public Fighter {
public:
    static constexpr int STATE_WAITING = 1;
    static constexpr int STATE_JOINING = 2;
    static constexpr int STATE_LEAVING = 3;

    // Where a fighter waits, in game pixels, and the rows of the key names
    // centred under it (the fire key; player 0's mouse button below it).
    static constexpr int HOME_X = 214;
    static constexpr int HOME_SPACING = 213;
    static constexpr int HOME_Y = 300;
    static constexpr int FIRE_KEY_BELOW = 50;
    static constexpr int MOUSE_BUTTON_BELOW = 65;

    explicit FighterIntro(int playerIndex);
    ~FighterIntro() override;
    void update() override;
    void onStateChange() override;
    void moverEvent() override;

    int playerIndex;
};
