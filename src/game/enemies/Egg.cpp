#include "game/enemies/Egg.h"

#include "game/core/GlobalGame.h"
#include "game/core/ResourceHandle.h"
#include "game/core/SurfaceChain.h"
#include "game/play/ContextGame.h"
#include "game/play/PlayerData.h"

#include <cmath>

namespace {

constexpr double GROUND_Y = 450;

// Player 0's difficulty in the running game, whoever plays.
int gameDifficulty() { return runningGame().pPlayerData[0]->difficulty; }

} // namespace

Egg::Egg(double startX, double startY, double heading, double speed) {
    x = startX;
    y = startY;
    double effective = speed + 2 * gameDifficulty();
    velX = std::cos(heading) * effective;
    velY = std::sin(heading) * effective;
    pSurface = gameGlobal()->bmp_egg->getSurf(0);
}

Egg::~Egg() = default;

void Egg::update() {
    SpriteObject::update();
    GlobalGame* game = gameGlobal();
    // Frame 0 is the egg in flight; the splat frames follow it only once it
    // has landed.
    if (pSurface == game->bmp_egg->getSurf(0)) {
        x += velX;
        y += velY;
        if (y > GROUND_Y) {
            game->wav_eggSplat->playAt(x);
            pSurface = game->bmp_egg->getSurf(1);
        }
    }
    if (!isOnScreenX() || !isOnScreenY())
        bDead = true;
}
