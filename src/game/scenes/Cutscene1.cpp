/*
 * Runs two timelines side by side: the fighter follows a path queued in the constructor, while the
 * script starts and moves the saucer by scene time. The end of the fighter's path, its last wait
 * included, finishes the scene.
 */
#include "game/scenes/Cutscene1.h"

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

constexpr int RED_UPDATES = 100;
constexpr int GREEN_UPDATES = 187;
constexpr double SAUCER_AT = 7.0;
constexpr double SAUCER_STEP = 5;
constexpr double SAUCER_GONE_X = 670;
// Close to the crossing time: 700 px at 5 px a frame is 140 frames, or 5.6 s at the 25 updates a
// second that make 100 updates of red last four seconds.
constexpr double PAN_SECONDS = 5.5;

Sound* engineSound() { return static_cast<Sound*>(qel->pResourceManager->find("wav_jetsonsEngine", true)); }

} // namespace

Cutscene1::Cutscene1() : engineChannel(engineSound()) {
    showsOnly("bmp_cutscene_trafficlight");
    GlobalGame* game = gameGlobal();
    // The light changes once, after four seconds at the default pace, and stays.
    SurfaceChain* light = game->bmp_cutscene_trafficlight;
    light->getSurf(0)->frameDuration = RED_UPDATES;
    light->getSurf(1)->frameDuration = GREEN_UPDATES;
    light->subChain(LINK_HOLD, 0, -1);
    addChild(new SpriteObject(320, 300, light->getSurf(0)));
    saucer = new SpriteObject(-30, 200, game->bmp_flyingsaucer->getSurf(0));
    addChild(saucer);

    fighter.setPosition(270, 550);
    // Matches the red light's four seconds, but is counted in seconds where the light counts
    // updates; change the two together.
    fighter.addWait(4.0);
    fighter.moveTo(270, 320, PATH_AUTO, PATH_AUTO, 0, 0, 0);
    fighter.addWait(6.0);
    fighter.moveTo(270, -50, PATH_AUTO, PATH_AUTO, 0, 0, 0);
    fighter.addWait(1.0);
}

Cutscene1::~Cutscene1() = default;

void Cutscene1::script() {
    fighter.update();
    if (isTime(SAUCER_AT)) {
        // The voice is put hard left before it starts, so the slide to the right begins from the
        // saucer's side.
        engineChannel.setPan(-1, 0);
        engineChannel.play();
        engineChannel.setPan(1, PAN_SECONDS);
    }
    if (sceneTime >= SAUCER_AT) {
        if (saucer->x < SAUCER_GONE_X)
            saucer->x += SAUCER_STEP;
        else
            engineChannel.stop();
    }
    if (fighter.bPathDone)
        bFinished = true;
}

void Cutscene1::onClose() {
    // A skip can close the scene while the saucer is still crossing, before the script has stopped
    // the voice.
    engineChannel.stop();
    ContextCutscene::onClose();
}
