/*
 * Plays a path queued in the constructor and nothing else; the script steps the fighter and
 * finishes the scene once the path is done.
 */
#include "game/scenes/Cutscene5.h"

#include "engine/core/config/ResourceManager.h"
#include "engine/core/engine/Qel.h"
#include "engine/media/audio/Sound.h"
#include "game/core/GlobalGame.h"
#include "game/core/ResourceHandle.h"
#include "game/core/SpriteObject.h"
#include "game/core/Surface.h"
#include "game/core/SurfaceChain.h"
#include "game/scenes/CutsceneActions.h"

Cutscene5::Cutscene5() {
    showsOnly("bmp_cutscene_billboard");
    addChild(new SpriteObject(320, 240, gameGlobal()->bmp_cutscene_billboard));
    // Row 550 is 70 px below the 480-row screen, so the first wait passes with the fighter out of
    // sight.
    fighter.setPosition(250, 550);
    fighter.addWait(4.0);
    fighter.moveTo(250, 260, PATH_AUTO, PATH_AUTO, 0, 0, 0);
    fighter.addWait(2.0);
    fighter.moveTo(250, -50, PATH_AUTO, PATH_AUTO, 0, 0, 0);
    fighter.addWait(2.0);
}

Cutscene5::~Cutscene5() = default;

void Cutscene5::script() {
    fighter.update();
    if (fighter.bPathDone)
        bFinished = true;
}
