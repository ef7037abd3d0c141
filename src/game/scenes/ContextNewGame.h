#pragma once
// The main menu as the game uses it: its start operation starts a game.
#include "frontend/screens/ContextMain.h"

class ContextNewGame : public ContextMain {
public:
    ContextNewGame();
    ~ContextNewGame() override;
    // The play context is not part of the game yet, so there is no game a
    // player could be offered: starting does nothing.
    void startGame() override;
};
