#pragma once
// The main menu as the game uses it: its start operation starts a game.
#include "frontend/screens/ContextMain.h"

class ContextNewGame : public ContextMain {
public:
    ContextNewGame();
    ~ContextNewGame() override;
    // Makes a new play context and starts it above the menu; the game is
    // played once a player joins in the player selection.
    void startGame() override;
};
