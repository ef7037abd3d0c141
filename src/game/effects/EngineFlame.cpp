#include "game/effects/EngineFlame.h"

#include "engine/core/engine/Qel.h"
#include "game/core/GlobalGame.h"
#include "game/core/ObjectList.h"
#include "game/core/SurfaceChain.h"
#include "game/effects/Smoke.h"
#include "game/play/ContextGame.h"

#include <algorithm>

namespace {

constexpr int BOOST_THRUST = 5;
constexpr int DETAIL_HIGH = 1;

// Where boost smoke goes: the running play context's middle effects, drawn
// under the ships. With no game running (a flame in a scene of its own)
// there is no such list and the flame makes no smoke.
ObjectList* boostSmokeList() { return gameGlobal()->pGame ? runningGame().pMiddleEffects : nullptr; }

} // namespace

EngineFlame::EngineFlame() : SpriteObject(0, 0, nullptr) {}

EngineFlame::~EngineFlame() = default;

void EngineFlame::update() {
    if (!bEnabled)
        return;
    GlobalGame* game = gameGlobal();
    int target = bBoost ? BOOST_THRUST : targetThrust;
    if (bBoost && game->gameData.detailLevel == DETAIL_HIGH) {
        if (ObjectList* list = boostSmokeList())
            list->append(new Smoke(x, y, 5, 3.0, static_cast<double>(1.5707963705062866f),
                                   static_cast<double>(3.14159265f)));
    }
    if (thrust < target)
        ++thrust;
    else if (thrust > target)
        --thrust;
    // The parity of the frame count as an unsigned value, so a count that
    // has wrapped negative still flickers between 0 and 1.
    int odd = static_cast<int>(static_cast<unsigned>(qel->frameCount) % 2u);
    SurfaceChain* chain = game->bmp_engine;
    int frame = std::clamp(thrust + flicker * odd, 0, chain->count - 1);
    pSurface = chain->getSurf(frame);
    SpriteObject::update();
}
