/*
 * Shared steps for scenes that own a Fighter: boost() is called once while the scene is built,
 * engineSmoke() on each frame after the fighter's update.
 */
#include "game/scenes/CutsceneActions.h"

#include "game/effects/Smoke.h"
#include "game/scenes/ContextScene.h"
#include "game/ships/Fighter.h"

#include <cmath>

namespace {

constexpr double BOOST_SPEED = 8.0;
constexpr int BOOST_THRUST = 5;
constexpr int PUFFS = 5;
constexpr double PUFF_SPEED = 3.0;
constexpr double DOWN = static_cast<double>(1.5707963705062866f);
constexpr double SPREAD = static_cast<double>(3.1415927410125732f);
constexpr double BEHIND = 18;
constexpr double ASIDE = 10;

} // namespace

namespace cutscene {

void boost(Fighter& fighter) {
    // Replaces the slower speed and weaker thrust that the Fighter constructor sets.
    fighter.PathMover::speed = BOOST_SPEED;
    for (EngineFlame& flame : fighter.flames)
        flame.targetThrust = BOOST_THRUST;
}

void engineSmoke(ContextScene& scene, const Fighter& fighter) {
    double x = fighter.SpriteObject::x;
    double y = fighter.SpriteObject::y;
    // Turns the offsets 18 behind and 10 aside with the heading. Flying straight up, c is 0 and s
    // is -1, so the puffs start at (x + 10, y + 17) and (x - 10, y + 17).
    double c = std::cos(fighter.heading);
    double s = std::sin(fighter.heading);
    // Prepended one after the other: the second engine's puff ends up first.
    scene.prepend(new Smoke(x - BEHIND * c - ASIDE * s, y - 1 - BEHIND * s + ASIDE * c, PUFFS, PUFF_SPEED, DOWN, SPREAD));
    scene.prepend(new Smoke(x - BEHIND * c + ASIDE * s, y - 1 - BEHIND * s - ASIDE * c, PUFFS, PUFF_SPEED, DOWN, SPREAD));
}

} // namespace cutscene
