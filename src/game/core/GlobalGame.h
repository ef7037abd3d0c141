#pragma once
// The game's global object. For now it only pushes the main menu once the
// loader has finished.
#include "frontend/global/Global.h"

class GlobalGame : public Global {
public:
    GlobalGame() = default;
    void bindResources() override;

    // The game coordinate shown at the screen's top-left corner.
    double cameraX = 0.0;
    double cameraY = 0.0;
};

// The process-wide global object as the game's; only valid while the global
// object is a GlobalGame (always, in the program).
inline GlobalGame* gameGlobal() { return static_cast<GlobalGame*>(global); }
