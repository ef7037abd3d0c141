/*
 * Hands Cutscene8 another set of chase values and inherits its script.
 */
#include "game/scenes/Cutscene9.h"

#include "game/core/GlobalGame.h"

Cutscene9::Cutscene9() : Cutscene8(Chase{320, 3.0, 4.0, 520, nullptr, 5.0, 10}) {}

Cutscene9::~Cutscene9() = default;
