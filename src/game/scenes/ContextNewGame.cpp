/*
 * Connects the menu's start operation to a freshly made play context.
 */
#include "game/scenes/ContextNewGame.h"

#include "game/play/ContextGame.h"

ContextNewGame::ContextNewGame() = default;

ContextNewGame::~ContextNewGame() = default;

void ContextNewGame::startGame() { (new ContextGame())->start(); }
