/*
 * Keeps the fighter in place with a path that is a single wait, and lays two sounds over it by
 * scene time.
 */
#include "game/scenes/Cutscene10.h"

#include "engine/core/config/ResourceManager.h"
#include "engine/core/engine/Qel.h"
#include "engine/media/audio/Sound.h"
#include "game/core/GlobalGame.h"
#include "game/core/ResourceHandle.h"
#include "game/core/SpriteObject.h"
#include "game/core/Surface.h"
#include "game/core/SurfaceChain.h"
#include "game/scenes/CutsceneActions.h"

Cutscene10::Cutscene10() {
    showsOnly("bmp_cutscene_police");
    addChild(new SpriteObject(330, 220, gameGlobal()->bmp_cutscene_police->getSurf(0)));
    fighter.setPosition(320, 260);
    // This wait is the length of the scene; the sounds at 3 and 6 seconds have to fall inside it.
    fighter.addWait(9.0);
}

Cutscene10::~Cutscene10() = default;

void Cutscene10::script() {
    GlobalGame* game = gameGlobal();
    fighter.update();
    if (isTime(3.0))
        game->wav_whistle->play();
    if (isTime(6.0))
        game->wav_bonewah->play();
    if (fighter.bPathDone)
        bFinished = true;
}
