/*
 * Flies one queued path, up to a stop and then off the top, with two sounds laid over it; the
 * path's end finishes the scene.
 */
#include "game/scenes/Cutscene3.h"

#include "engine/core/config/ResourceManager.h"
#include "engine/core/engine/Qel.h"
#include "engine/media/audio/Sound.h"
#include "game/core/GlobalGame.h"
#include "game/core/ResourceHandle.h"
#include "game/core/SpriteObject.h"
#include "game/core/Surface.h"
#include "game/core/SurfaceChain.h"
#include "game/scenes/CutsceneActions.h"

Cutscene3::Cutscene3() {
    showsOnly("bmp_cutscene_gaspump");
    addChild(new SpriteObject(320, 240, gameGlobal()->bmp_cutscene_gaspump));
    fighter.setPosition(260, 550);
    fighter.addWait(4.0);
    fighter.moveTo(260, 240, PATH_AUTO, PATH_AUTO, 0, 0, 0);
    fighter.addWait(6.0);
    fighter.moveTo(260, -50, PATH_AUTO, PATH_AUTO, 0, 0, 0);
    // The fighter is already above the screen here, so the scene stays a second longer without it.
    fighter.addWait(1.0);
}

Cutscene3::~Cutscene3() = default;

void Cutscene3::script() {
    GlobalGame* game = gameGlobal();
    fighter.update();
    // The sounds follow the scene clock, not the path: changing a wait or the speed does not move
    // them.
    if (isTime(3.0))
        game->wav_engineStop->play();
    if (isTime(12.0))
        game->wav_coinBounce->play();
    if (fighter.bPathDone)
        bFinished = true;
}
