#include "game/effects/Sparc.h"

#include "engine/core/engine/QelRandom.h"
#include "game/core/SurfaceChain.h"

#include <cmath>

namespace {

// The single-precision full turn, widened: a spread of at least this much
// is a full circle.
constexpr double FULL_TURN = static_cast<double>(6.2831854820251465f);
constexpr int SPARC_HEADINGS = 32;

double unit() { return (qelRand() & 0xffff) / 32768.0; }

} // namespace

void launchSparcs(Sparc* sparcs, int count, double x, double y, double maxSpeed, double direction, double spread,
                  bool bHeading) {
    for (int i = 0; i < count; ++i) {
        Sparc& s = sparcs[i];
        double u = unit();
        double offset = u * spread - spread / 2;
        double angle = direction + offset;
        double uSpeed = unit();
        double speed = uSpeed * maxSpeed;
        s.x = x;
        s.y = y;
        s.vx = speed * std::cos(angle);
        s.vy = speed * std::sin(angle);
        s.life = speed;
        // A cone's edge sparks die sooner; a cone of no width has no edge.
        if (spread < FULL_TURN && spread != 0)
            s.life = speed * (1 - std::fabs(offset / (spread / 2)));
        if (bHeading)
            s.heading = angleToFrame(angle, SPARC_HEADINGS);
    }
}
