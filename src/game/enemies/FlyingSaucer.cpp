/*
 * Flies a saucer across the field at a steady speed and ties its sound and fire to its progress.
 * The constructor finds the engine sound first, then takes position and picture and starts the
 * voice. Each update moves the sprite, repans the voice, fires by the frame count and ends in the
 * sprite's own update. Flight speed, rate of fire and shot speed all follow the game's system
 * number.
 */
#include "game/enemies/FlyingSaucer.h"
#include "game/core/Angles.h"

#include "engine/core/config/ResourceManager.h"
#include "engine/core/engine/Qel.h"
#include "engine/core/engine/QelRandom.h"
#include "engine/core/storage/ErrorManager.h"
#include "engine/media/audio/Sound.h"
#include "game/core/GlobalGame.h"
#include "game/core/ObjectList.h"
#include "game/core/ResourceHandle.h"
#include "game/core/Surface.h"
#include "game/core/SurfaceChain.h"
#include "game/effects/Explosion.h"
#include "game/enemies/PurpleZigzag.h"
#include "game/play/ContextGame.h"

namespace {

constexpr double LEAVE_RIGHT = 680;
// The first system fires every 15th frame, each later one a frame sooner.
constexpr int FIRE_PERIOD = 15;


Sound* engineSound() {
    auto* sound = dynamic_cast<Sound*>(qel->pResourceManager->find("wav_jetsonsEngine", true));
    QEL_ASSERT(sound != nullptr, "FlyingSaucer::FlyingSaucer");
    return sound;
}

} // namespace

FlyingSaucer::FlyingSaucer(double startX, double startY) : engineChannel(engineSound()) {
    SpriteObject::x = startX;
    SpriteObject::y = startY;
    SurfaceChain* chain = gameGlobal()->bmp_flyingsaucer;
    // The random frame is kept for the saucer's whole life; update does not animate it.
    int frame = qelRand() % chain->count;
    pSurface = chain->getSurf(frame);
    dropOdds[PICKUP_ATOM] = 2;
    dropOdds[PICKUP_GIFTBOX] = 1;
    engineChannel.setPan(-1.0f, 0);
    engineChannel.play();
}

FlyingSaucer::~FlyingSaucer() { engineChannel.stop(); }

void FlyingSaucer::update() {
    double& x = SpriteObject::x;
    ContextGame& game = runningGame();
    int s = game.system;
    x += s + 5;
    if (x > LEAVE_RIGHT)
        bDead = true;
    // Maps the field to the pan range: x = 0 gives -1, half of FIELD_WIDTH gives 0 and the full
    // width gives 1.
    engineChannel.setPan(2.0f * static_cast<float>(x / FIELD_WIDTH) - 1.0f, 0);
    // In system 3 this is every 12th frame. The system must stay below 15, because the period is a
    // divisor.
    if (qel->frameCount % (FIRE_PERIOD - s) == 0) {
        gameGlobal()->wav_laserLow->playAt(x);
        game.pEnemyShots->append(new PurpleZigzag(x, SpriteObject::y, HALF_PI, s + 5));
    }
    SpriteObject::update();
}

void FlyingSaucer::die(int playerIndex) {
    const double x = SpriteObject::x;
    gameGlobal()->wav_explosionMedium->playAt(x);
    runningGame().pFrontEffects->append(new Explosion(x, SpriteObject::y, 50, 2.5, 0, TWO_PI));
    Enemy::die(playerIndex);
}
