/*
 * Two movements share this scene without depending on each other. The fighter runs through a path
 * queued in the constructor, and its end finishes the scene. The saucer is moved by hand in
 * script(), one branch per stretch of sceneTime, with saucerSpeed carrying its state between
 * frames.
 */
#include "game/scenes/Cutscene7.h"

#include "engine/core/config/ResourceManager.h"
#include "engine/core/engine/Qel.h"
#include "engine/media/audio/Sound.h"
#include "game/core/GlobalGame.h"
#include "game/core/ResourceHandle.h"
#include "game/core/SpriteObject.h"
#include "game/core/Surface.h"
#include "game/core/SurfaceChain.h"
#include "game/scenes/CutsceneActions.h"

namespace {

constexpr double ARRIVE_AT = 3.0;
constexpr double SKID_AT = 5.0;
constexpr double HORN_AT = 5.5;
constexpr double LEAVE_AT = 7.5;
constexpr double PAN_SECONDS = 2.0;
constexpr double ACCELERATION = 0.2;

Sound* engineSound() { return static_cast<Sound*>(qel->pResourceManager->find("wav_jetsonsEngine", true)); }

} // namespace

Cutscene7::Cutscene7() : engineChannel(engineSound()) {
    showsOnly("bmp_cutscene_crossing");
    GlobalGame* game = gameGlobal();
    addChild(new SpriteObject(320, 300, game->bmp_cutscene_crossing));
    saucer = new SpriteObject(-30, 200, game->bmp_flyingsaucer->getSurf(0));
    addChild(saucer);
    cutscene::boost(fighter);
    fighter.setPosition(270, 550);
    fighter.addWait(3.5);
    fighter.moveTo(270, -50, PATH_AUTO, PATH_AUTO, 0, 0, 0);
    fighter.addWait(5.0);
}

Cutscene7::~Cutscene7() = default;

void Cutscene7::script() {
    GlobalGame* game = gameGlobal();
    fighter.update();
    cutscene::engineSmoke(*this, fighter);
    // From the saucer's arrival on, exactly one step a frame, the first that applies.
    if (sceneTime >= ARRIVE_AT) {
        if (isTime(ARRIVE_AT)) {
            saucer->x += saucerSpeed;
            // The first call puts the voice hard to one side before any sound is heard. The second
            // then glides it to the centre over two seconds, as long as the saucer's drive from
            // 3.0 to 5.0.
            engineChannel.setPan(-1, 0);
            engineChannel.play();
            engineChannel.setPan(0, PAN_SECONDS);
        } else if (sceneTime < SKID_AT) {
            saucer->x += saucerSpeed;
        } else if (isTime(SKID_AT)) {
            game->wav_skid->play();
        } else if (isTime(HORN_AT)) {
            game->wav_carhorn->play();
            // The saucer already stands still since 5.0, because no branch moves it there. Zeroing
            // the speed makes the later departure build up from rest.
            saucerSpeed = 0;
        } else if (isTime(LEAVE_AT)) {
            engineChannel.setPan(1, PAN_SECONDS);
        } else if (sceneTime > LEAVE_AT) {
            // The speed grows before the move, so the steps are 0.2, 0.4, 0.6 and so on.
            saucerSpeed += ACCELERATION;
            saucer->x += saucerSpeed;
        }
    }
    if (fighter.bPathDone)
        bFinished = true;
}

void Cutscene7::onClose() {
    engineChannel.stop();
    ContextCutscene::onClose();
}
