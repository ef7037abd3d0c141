#include "game/scenes/ContextNewGame.h"

ContextNewGame::ContextNewGame() = default;

ContextNewGame::~ContextNewGame() = default;

void ContextNewGame::startGame() {}
