/*
 * Launches a burst of sparks once, in the constructor, and then advances it each update.
 * advanceSparcs hands a spark and its fade stage to the lambda for drawing, and its result decides
 * when the burst is dead.
 */
#include "game/effects/Explosion.h"

#include "engine/core/storage/ErrorManager.h"
#include "game/core/GlobalGame.h"
#include "game/core/Surface.h"
#include "game/core/SurfaceChain.h"

#include <algorithm>

namespace {

constexpr int FADE_STAGES = 4;
constexpr int HEADINGS = 32;

} // namespace

Explosion::Explosion(double x, double y, int numSparcs, double _maxSpeed, double direction, double spread)
    : numSparcs(numSparcs) {
    QEL_ASSERT(numSparcs<=MAXSPARCS, "Explosion::Explosion");
    QEL_ASSERT(_maxSpeed<=MAXSPEED, "Explosion::Explosion");
    // The checks above set only upper limits; a negative count would turn huge as a size, so it
    // becomes 0.
    sparcs.resize(static_cast<std::size_t>(std::max(numSparcs, 0)));
    launchSparcs(sparcs.data(), numSparcs, x, y, _maxSpeed, direction, spread, true);
}

Explosion::~Explosion() = default;

void Explosion::update() {
    SurfaceChain* chain = gameGlobal()->bmp_sparc;
    bool bAlive = advanceSparcs(sparcs.data(), numSparcs, FADE_STAGES, [chain](const Sparc& s, int stage) {
        stage = std::clamp(stage, 0, FADE_STAGES - 1);
        // Frames are grouped by stage, HEADINGS to each: stage 2 with heading 5 is frame 69.
        chain->getSurf(stage * HEADINGS + s.heading)->draw(s.x, s.y);
    });
    if (!bAlive)
        bDead = true;
}
