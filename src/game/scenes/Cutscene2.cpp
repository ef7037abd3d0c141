/*
 * Starts the fighter on a climb queued in the constructor, then has the script replace that path
 * with a swerve. The pig, the smoke and the sounds are cued by scene time, and the scene ends when
 * the fighter's current path is done.
 */
#include "game/scenes/Cutscene2.h"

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

constexpr double PIG_AT = 5.5;
constexpr double PIG_STEP = 4;
constexpr double SWERVE_AT = 6.0;
constexpr double SMOKE_UNTIL = 6.25;
constexpr double HORN_AT = 6.5;
constexpr double GROAN_AT = 9.0;

} // namespace

Cutscene2::Cutscene2() {
    showsOnly("bmp_cutscene_signattention");
    showsOnly("bmp_cutscene_pig");
    GlobalGame* game = gameGlobal();
    addChild(new SpriteObject(320, 300, game->bmp_cutscene_signattention));
    pig = new SpriteObject(260, -50, game->bmp_cutscene_pig->getSurf(0));
    addChild(pig);

    fighter.setPosition(270, 550);
    fighter.addWait(2.0);
    fighter.moveTo(270, -50, PATH_AUTO, PATH_AUTO, 0, 0, 0);
    fighter.addWait(1.0);
}

Cutscene2::~Cutscene2() = default;

void Cutscene2::script() {
    GlobalGame* game = gameGlobal();
    fighter.update();
    if (sceneTime > PIG_AT) {
        // Equal steps on both axes make a diagonal fall: 25 frames take the pig from (260, -50) to
        // (360, 50).
        pig->x += PIG_STEP;
        pig->y += PIG_STEP;
    }
    if (isTime(SWERVE_AT)) {
        // A fresh path from wherever the fighter is: the rest of the old one goes.
        double x = fighter.PathMover::x;
        double y = fighter.PathMover::y;
        fighter.setPosition(x, y);
        fighter.moveTo(x - 100, -50, 0, -125, 0, 0, 0);
        // The constructor's closing wait went with the old path. This one also keeps the scene
        // open past 10 s, so the groan at 9 s is still reached.
        fighter.addWait(4.0);
        game->wav_skid->play();
    }
    // A span instead of a single moment: smoke is made on each frame within the quarter second
    // after the swerve.
    if (sceneTime > SWERVE_AT && sceneTime < SMOKE_UNTIL)
        cutscene::engineSmoke(*this, fighter);
    if (isTime(HORN_AT))
        game->wav_carhorn->play();
    if (isTime(GROAN_AT))
        game->wav_bonewah->play();
    if (fighter.bPathDone)
        bFinished = true;
}
