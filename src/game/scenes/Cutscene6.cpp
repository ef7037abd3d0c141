/*
 * The constructor queues the fighter's whole flight as wait, climb, wait, and script() then only
 * advances it each frame, adds smoke and the start sound, and ends the scene once the path is
 * done.
 */
#include "game/scenes/Cutscene6.h"

#include "engine/core/config/ResourceManager.h"
#include "engine/core/engine/Qel.h"
#include "engine/media/audio/Sound.h"
#include "game/core/GlobalGame.h"
#include "game/core/ResourceHandle.h"
#include "game/core/SpriteObject.h"
#include "game/core/Surface.h"
#include "game/core/SurfaceChain.h"
#include "game/scenes/CutsceneActions.h"

Cutscene6::Cutscene6() {
    showsOnly("bmp_cutscene_garage");
    addChild(new SpriteObject(320, 240, gameGlobal()->bmp_cutscene_garage));
    cutscene::boost(fighter);
    fighter.setPosition(270, 550);
    fighter.addWait(3.0);
    fighter.moveTo(270, -50, PATH_AUTO, PATH_AUTO, 0, 0, 0);
    fighter.addWait(3.0);
}

Cutscene6::~Cutscene6() = default;

void Cutscene6::script() {
    fighter.update();
    // Needs the update above first, so that the puffs are placed by this frame's position and
    // heading.
    cutscene::engineSmoke(*this, fighter);
    if (isTime(2.0))
        gameGlobal()->wav_engineStart->play();
    if (fighter.bPathDone)
        bFinished = true;
}
