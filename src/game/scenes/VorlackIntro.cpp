/*
 * The speed picks the chain once, at construction, and the oscillator picks the frame within it on
 * each update.
 */
#include "game/scenes/VorlackIntro.h"

#include "game/core/GlobalGame.h"
#include "game/core/SurfaceChain.h"

namespace {

constexpr int WING_FRAMES = 8;

SurfaceChain* chainFor(double speed) {
    GlobalGame* game = gameGlobal();
    // Tested in ascending order, so each limit belongs to the next size: 1.9 gives the 40 chain, 2
    // the 80 chain, 4 the 160 chain.
    if (speed < 0)
        return game->bmp_vorlackIntro40Left;
    if (speed < 2)
        return game->bmp_vorlackIntro40;
    if (speed < 4)
        return game->bmp_vorlackIntro80;
    return game->bmp_vorlackIntro160;
}

} // namespace

VorlackIntro::VorlackIntro(double atX, double atY, double flightSpeed)
    : SpriteObject(atX, atY, nullptr), speed(flightSpeed), flap(0, WING_FRAMES - 1, -1, 0), chain(chainFor(flightSpeed)) {
    pSurface = chain->getSurf(flap.value);
}

VorlackIntro::~VorlackIntro() = default;

void VorlackIntro::update() {
    flap.step();
    if (bPanic)
        flap.step();
    pSurface = chain->getSurf(flap.value);
    x += speed;
    SpriteObject::update();
}
