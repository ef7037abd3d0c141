#pragma once
// The game's global object. For now it only pushes the main menu once the
// loader has finished.
#include "frontend/global/Global.h"

class Surface;
class SurfaceChain;

class GlobalGame : public Global {
public:
    GlobalGame() = default;
    void bindResources() override;

    // The game coordinate shown at the screen's top-left corner.
    double cameraX = 0.0;
    double cameraY = 0.0;

    // The bound sprites the effects draw; owned by the resource binding.
    SurfaceChain* bmp_engine = nullptr;
    SurfaceChain* bmp_feather = nullptr;
    Surface* bmp_sky = nullptr;
    SurfaceChain* bmp_smoke = nullptr;
    SurfaceChain* bmp_sparc = nullptr;
};

// The process-wide global object as the game's; only valid while the global
// object is a GlobalGame (always, in the program).
inline GlobalGame* gameGlobal() { return static_cast<GlobalGame*>(global); }
