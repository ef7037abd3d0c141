#pragma once
// A bonus notice in a player's HUD column: a plate of the HUD image with the
// bonus name and its points, sliding in from the player's own screen edge
// (offsets 100, 50, 25, 12, 6, 3, 1, then 0). Making one plays the short
// bleep; its points belong to the player from that moment, whether or not
// it is ever shown. The HUD places it before every update and deletes it
// when its time is over; it never marks itself dead. Only made while a game
// runs, for player 0 or 1 (anything else is fatal). Main thread only.
#include "game/core/SpriteObject.h"

#include <string>

class ScorePopup : public SpriteObject {
public:
    // An empty valueText shows the points with the language's thousands
    // separator, or stays empty for no points.
    ScorePopup(int playerIndex, const std::string& title, const std::string& valueText, int points, int hudFrame);
    ~ScorePopup() override;
    void update() override;

    int playerIndex;
    int hudFrame;
    int slideSpeed = 100;
    std::string title;
    std::string valueText;
    int points;
};
