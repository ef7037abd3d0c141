/*
 * Launches a burst of puffs at construction, then moves, ages and draws them on each update
 * through the spark functions shared with other effects. The constructor fixes the number of
 * puffs, and both calls rely on the vector holding that many.
 */
#include "game/effects/Smoke.h"

#include "engine/core/storage/ErrorManager.h"
#include "game/core/GlobalGame.h"
#include "game/core/Surface.h"
#include "game/core/SurfaceChain.h"

#include <algorithm>

namespace {

constexpr int SMOKE_FRAMES = 20;

} // namespace

Smoke::Smoke(double x, double y, int numSparcs, double _maxSpeed, double direction, double spread)
    : numSparcs(numSparcs) {
    QEL_ASSERT(numSparcs<=MAXSPARCS, "Smoke::Smoke");
    QEL_ASSERT(_maxSpeed<=MAXSPEED, "Smoke::Smoke");
    // A negative count must become 0 before the cast, which would otherwise turn it into a huge
    // size; the spark loops then run zero times.
    sparcs.resize(static_cast<std::size_t>(std::max(numSparcs, 0)));
    launchSparcs(sparcs.data(), numSparcs, x, y, _maxSpeed, direction, spread, false);
}

Smoke::~Smoke() = default;

void Smoke::update() {
    SurfaceChain* chain = gameGlobal()->bmp_smoke;
    // 0 < life <= MAXSPEED, so the frame stays within 0..19.
    bool bAlive = advanceSparcs(sparcs.data(), numSparcs, SMOKE_FRAMES, [chain](const Sparc& s, int frame) {
        chain->getSurf(frame)->draw(s.x, s.y);
    });
    // Life is tested before it is reduced, so the burst is marked dead one update after its last
    // puff was drawn.
    if (!bAlive)
        bDead = true;
}
