/*
 * Sends the fighter along three queued flights, starting boosted. The script ends the boost at a
 * fixed scene time, changing speed and thrust without queueing the path again.
 */
#include "game/scenes/Cutscene4.h"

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

constexpr double SKID_AT = 3.0;
constexpr double NORMAL_SPEED = 4.0;
constexpr int NORMAL_THRUST = 3;

} // namespace

Cutscene4::Cutscene4() {
    showsOnly("bmp_cutscene_roadblock");
    addChild(new SpriteObject(320, 240, gameGlobal()->bmp_cutscene_roadblock));
    cutscene::boost(fighter);
    fighter.setPosition(270, 550);
    fighter.addWait(1.0);
    fighter.moveTo(270, -50, PATH_AUTO, PATH_AUTO, 0, 0, 0);
    fighter.addWait(1.0);
    // The first flight ended above the top edge, so the fighter comes back into view from there.
    fighter.moveTo(380, 180, PATH_AUTO, PATH_AUTO, 0, 0, 0);
    fighter.addWait(1.0);
    // Ends 40 px beyond the right edge of the 640 px wide screen.
    fighter.moveTo(680, 240, 50, 150, 100, 0, 0);
    fighter.addWait(1.0);
}

Cutscene4::~Cutscene4() = default;

void Cutscene4::script() {
    fighter.update();
    // Smoke is made on each frame before the skid and stops on the frame that plays it.
    if (sceneTime < SKID_AT)
        cutscene::engineSmoke(*this, fighter);
    if (isTime(SKID_AT)) {
        gameGlobal()->wav_skid->play();
        fighter.PathMover::speed = NORMAL_SPEED;
        for (EngineFlame& flame : fighter.flames)
            flame.targetThrust = NORMAL_THRUST;
    }
    if (fighter.bPathDone)
        bFinished = true;
}
