/*
 * Supplies the one fixed name that crash file names contain.
 */
#include "frontend/Global.h"

std::string Global::getGameName() { return "Tovmira"; }
