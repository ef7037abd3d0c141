/*
 * Couples a state machine to a path mover: START places the fighter, FLY gives the mover its path,
 * the mover's end event enters ARRIVED, and DONE finishes the screen. The script advances the
 * mover once per rendered frame and draws everything from the new position, while the waits
 * between states are counted in seconds.
 */
#include "game/scenes/ContextSolarMap.h"

#include "game/core/GlobalGame.h"
#include "game/core/SpriteObject.h"
#include "game/core/Surface.h"
#include "game/core/SurfaceChain.h"
#include "game/play/ContextGame.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double PLANET_Y = 239;
constexpr double START_X = -2370;
constexpr double START_Y = 240;
// The view starts 50 px to the right of START_X, so for system 0 the fighter flies in from beyond
// the left edge.
constexpr double CAMERA_START_X = -2320;
constexpr double FLIGHT_SPEED = 5.0;
constexpr double WAIT_SECONDS = 2.0;

} // namespace

ContextSolarMap::ContextSolarMap() : sky(true) {
    bDeleteWhenPopped = true;
    bSkippable = true;
    bFadeIn = true;
    ContextIntro::fillPlanetTable(planetX);
    // Entering the scene restores the camera from the saved values, so this sets the first view.
    savedCameraX = CAMERA_START_X;
    PathMover::speed = FLIGHT_SPEED;
    bArcLength = true;
    // The clamp keeps the index inside planetX and the planet pictures; without a running game the
    // system stays 0.
    if (auto* game = static_cast<ContextGame*>(gameGlobal()->pGame))
        system = std::clamp(game->system, 0, PLANETS - 1);
    changeState(START, 0);
}

ContextSolarMap::~ContextSolarMap() = default;

PathPoint ContextSolarMap::below(int i) const {
    // Half the picture's height under row 240: a planet 100 rows tall gives y = 290.
    return {static_cast<double>(planetX[i]), 240.0 + gameGlobal()->bmp_planets->getSurf(i)->height / 2};
}

void ContextSolarMap::onStateChange() {
    switch (state) {
    case START:
        setPosition(START_X, START_Y);
        if (system > 0) {
            PathPoint from = below(system - 1);
            setPosition(from.x, from.y);
        }
        changeState(FLY, WAIT_SECONDS);
        break;
    case FLY: {
        flame.targetThrust = 5;
        PathPoint to = below(system);
        moveTo(to.x, to.y, PATH_AUTO, PATH_AUTO, 0, 0, 0);
        break;
    }
    case ARRIVED:
        flame.targetThrust = 0;
        changeState(DONE, WAIT_SECONDS);
        break;
    case DONE:
        bFinished = true;
        break;
    default:
        break;
    }
}

void ContextSolarMap::moverEvent() { changeState(ARRIVED, 0); }

void ContextSolarMap::script() {
    GlobalGame* game = gameGlobal();
    advance();
    double fighterX = PathMover::x;
    double fighterY = PathMover::y;
    // The view only moves right. From -2320 it stands still until the fighter passes x = -2000,
    // then keeps it 320 px from the left edge. It is set before the drawing below, which then uses
    // this frame's view.
    if (fighterX - 320 > game->cameraX)
        game->cameraX = fighterX - 320;
    sky.update();
    SpriteObject sprite(0, 0, nullptr);
    for (int i = 0; i < PLANETS; ++i) {
        sprite.x = planetX[i];
        sprite.y = PLANET_Y;
        sprite.pSurface = game->bmp_planets->getSurf(i);
        sprite.update();
    }
    flame.x = fighterX - 16;
    flame.y = fighterY + 5;
    flame.update();
    sprite.x = fighterX;
    sprite.y = fighterY;
    sprite.pSurface = game->bmp_fighterSideView->getSurf(1);
    sprite.update();
}
