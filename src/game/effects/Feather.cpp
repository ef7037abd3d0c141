/*
 * Lets a feather sink at a steady rate while drag uses up its random starting push, a swinging
 * counter picks its frame and a random life ends it.
 */
#include "game/effects/Feather.h"

#include "engine/core/engine/QelRandom.h"
#include "game/core/GlobalGame.h"
#include "game/core/SurfaceChain.h"

namespace {

constexpr int SWING_MAX = 15;
constexpr double DRAG = 0.5;
constexpr double SINK = 2.0;

// One drag step toward 0.
double slowed(double v) {
    // Starting speeds are whole numbers, so half steps land exactly on 0: a speed of 3 is gone
    // after six.
    if (v > 0)
        v -= DRAG;
    if (v < 0)
        v += DRAG;
    return v;
}

} // namespace

Feather::Feather(double x, double y) : SpriteObject(x, y, nullptr), sway(0, SWING_MAX, 0, 1) {
    int pushX = qelRand();
    vx = pushX % 20 - 10;
    int pushY = qelRand();
    vy = pushY % 20 - 10;
    int lifeDraw = qelRand();
    // Counted in updates: a draw of 130 gives 80.
    life = lifeDraw % 50 + 50;
    sway.init(0, SWING_MAX, -1, 0);
}

Feather::~Feather() = default;

void Feather::update() {
    sway.step();
    pSurface = gameGlobal()->bmp_feather->getSurf(sway.value / 2);
    vx = slowed(vx);
    vy = slowed(vy);
    x += vx;
    y += vy + SINK;
    SpriteObject::update();
    if (--life <= 0)
        bDead = true;
}
