/*
 * The mover supplies the step, the step gives the heading, and the heading picks one of 32 frames.
 * The flames are then placed from that frame and the sprite's position. The order inside update()
 * matters, as each stage reads what the one before it wrote.
 */
#include "game/ships/Fighter.h"
#include "game/core/Angles.h"

#include "game/core/GlobalGame.h"
#include "game/core/SurfaceChain.h"

#include <cmath>

namespace {

constexpr int HEADINGS = 32;
constexpr double SIXTEENTH_PI = static_cast<double>(0.19634954631328583f);
constexpr double MIN_STEP = 0.1;
constexpr double FLAME_BEHIND = 18;
constexpr double FLAME_ASIDE = 10;

} // namespace

Fighter::Fighter() : heading(-HALF_PI) {
    // An actor of the scenes, not an enemy.
    --made;
    PathMover::speed = 4.0;
    for (EngineFlame& flame : flames)
        flame.targetThrust = 2;
}

Fighter::~Fighter() = default;

void Fighter::update() {
    PathMover::advance();
    // While the fighter waits, the step is almost zero and atan2 would give a meaningless
    // direction, so the last heading stays.
    if (std::fabs(vx) + std::fabs(vy) >= MIN_STEP)
        heading = std::atan2(vy, vx);
    int frame = angleToFrame(heading, HEADINGS);
    pSurface = gameGlobal()->bmp_fighter360->getSurf(frame);
    Enemy::update();

    // The flames follow the frame shown, not the exact heading.
    double a = frame * SIXTEENTH_PI - HALF_PI;
    // Frame 0 gives an angle of -HALF_PI, straight up, and puts the flames at (px + 10, py + 17)
    // and (px - 10, py + 17).
    double c = std::cos(a);
    double s = std::sin(a);
    double px = SpriteObject::x;
    double py = SpriteObject::y;
    flames[0].x = px - FLAME_BEHIND * c - FLAME_ASIDE * s;
    flames[0].y = py - 1 - FLAME_BEHIND * s + FLAME_ASIDE * c;
    flames[1].x = px - FLAME_BEHIND * c + FLAME_ASIDE * s;
    flames[1].y = py - 1 - FLAME_BEHIND * s - FLAME_ASIDE * c;
    for (EngineFlame& flame : flames)
        flame.update();
    SpriteObject::update();
}
