/*
 * Plays the intro as one timeline driven by sceneTime: logo screens, a pan across the planets, a
 * chase to the left, then a race back to the right. script() picks the phase on each call, while
 * isTime() triggers the single events inside it. The phases share the camera, the fighter, the
 * flame and the laser, and later ones rely on what earlier ones made. Captions, planets and
 * vorlacks are handed over as children, but the fighter is moved, updated and deleted here.
 */
#include "game/scenes/ContextIntro.h"
#include "game/core/Angles.h"

#include "engine/core/config/ResourceManager.h"
#include "engine/core/engine/Qel.h"
#include "engine/core/engine/QelRandom.h"
#include "engine/media/audio/QelAudio.h"
#include "engine/media/audio/SoundStream.h"
#include "engine/media/drawing/Skin.h"
#include "engine/media/text/FontQuad.h"
#include "frontend/stack/ContextManager.h"
#include "frontend/stack/TransitionOverlay.h"
#include "game/core/GlobalGame.h"
#include "game/core/ResourceHandle.h"
#include "game/core/Surface.h"
#include "game/core/SurfaceChain.h"
#include "game/effects/Explosion.h"
#include "game/effects/Sky.h"
#include "game/effects/Smoke.h"
#include "game/effects/TimedMessage.h"
#include "game/scenes/VorlackIntro.h"
#include "localisation/Language.h"

#include <cmath>

namespace {

// Index into PLANET_DISTANCES of the entry 1.0, where the camera's pan ends; it must move along if
// the list is reordered.
constexpr int HOME_PLANET = 7;
constexpr double CAPTION_X = ContextIntro::CAPTION_X;
constexpr double CAPTION_Y = ContextIntro::CAPTION_Y;
// The delays in the caption groups are multiples of this, so one caption's time is over when the
// next begins.
constexpr double CAPTION_SECONDS = 2.6;
constexpr UColor WHITE = 0xFFFFFFFFu;

struct Caption {
    StringId text;
    double delay;
};

// Each group starts at one moment of the timeline; a caption's delay counts
// from there.
constexpr Caption STAGE_CAPTIONS[] = {
    {StringId::INTRO1, 2.6},
    {StringId::INTRO2, 5.2},
    {StringId::INTRO3, 20.8},
    {StringId::INTRO4, 23.4},
};
// The last of these starts at 41.6 + 13.0 = 54.6 and runs to 57.2, just when the actors enter.
constexpr Caption PLOT_CAPTIONS[] = {
    {StringId::INTRO5, 0.0},
    {StringId::INTRO6, 2.6},
    {StringId::INTRO7, 5.2},
    {StringId::INTRO8, 7.8},
    {StringId::INTRO9, 13.0},
};
constexpr Caption MESS_CAPTIONS[] = {
    {StringId::INTRO10, 0.0},
    {StringId::INTRO11, 2.6},
    {StringId::INTRO12, 7.8},
    {StringId::INTRO13, 13.0},
};

// The swarm, in the order it is made: count, speed, and the ranges of the
// start point (x = xBase - r(xRange), y = r(yRange) + yBase, y drawn first).
struct SwarmGroup {
    int count;
    double speed;
    int xBase;
    int yRange;
    int yBase;
};
// With non-negative random numbers the first group starts at x -640 to -1279 and y 10 to 469.
constexpr int SWARM_X_RANGE = 640;
constexpr SwarmGroup SWARM[] = {
    {120, 1, -640, 460, 10},
    {60, 2, -960, 440, 20},
    {10, 4, -1600, 420, 30},
};

// The moments of the timeline, in seconds of scene time.
constexpr double LOGO_AT = 5.2;
constexpr double STAGE_SPAN_AT = 10.4;
constexpr double STAGE_AT = 11.7;
constexpr double PAN_AT = 13.0;
constexpr double PLOT_AT = 41.6;
constexpr double ACTORS_AT = 57.2;
constexpr double LASER_AT = 59.8;
constexpr double SWARM_AT = 63.7;
constexpr double TURN_AT = 66.3;
constexpr double ENGINE_AT = 66.95;
constexpr double MUSIC_AT = 68.9;
constexpr double MESS_AT = 96.2;
constexpr double END_AT = 126.1;

// N is deduced from the array, so a group can gain or lose captions without a count to update.
template <size_t N>
void addCaptions(ContextIntro* scene, const Caption (&captions)[N]) {
    for (const Caption& c : captions)
        scene->addChild(new TimedMessage(CAPTION_X, CAPTION_Y, c.text, gameGlobal()->textLarge, c.delay, CAPTION_SECONDS));
}

// Distances of the planets from the sun (the sun's own place is fixed).
constexpr double PLANET_DISTANCES[ContextIntro::PLANETS - 1] = {39.5, 30.1, 19.2, 9.5, 5.2, 3.0, 1.5, 1.0, 0.67, 0.39};
constexpr int SUN_X = 320;

} // namespace

// The logarithm squeezes the outer planets together: distance 1.0 gives 320 - (346.57 + 100) =
// -126.57, cut to -126, and 39.5 gives -1630. The sun takes the last slot, as it has no distance.
void ContextIntro::fillPlanetTable(int (&table)[PLANETS]) {
    for (int i = 0; i < PLANETS - 1; ++i)
        table[i] = static_cast<int>(std::trunc(320 - (500 * std::log(PLANET_DISTANCES[i] + 1) + 100)));
    table[PLANETS - 1] = SUN_X;
}

double ContextIntro::noticeTop(int lineHeight) { return lineTopAboveBottom(NOTICE_Y, lineHeight); }

ContextIntro::ContextIntro() {
    showsOnly("bmp_logo");
    showsOnly("bmp_vorlackIntro40");
    showsOnly("bmp_vorlackIntro40Left");
    showsOnly("bmp_vorlackIntro80");
    showsOnly("bmp_vorlackIntro160");
    bDeleteWhenPopped = true;
    bSkippable = true;
    fillPlanetTable(planetX);
    savedCameraX = 640;
    savedCameraY = 0;
}

// The fighter is never added as a child, so it is freed here; it is still null if the scene closes
// before the actors enter, and deleting null does nothing.
ContextIntro::~ContextIntro() { delete fighter; }

void ContextIntro::restoreCamera() {
    ContextScene::restoreCamera();
    GlobalGame* game = gameGlobal();
    if (game->contextManager && game->contextManager->overlay) {
        game->contextManager->overlay->value = 1;
        game->contextManager->overlay->target = 0;
    }
}

// bMusicStopped is set only while raceOff() has silenced the music, so closing at another moment
// leaves the current music alone.
void ContextIntro::onClose() {
    if (bMusicStopped) {
        // Skipped between the record scratch and the menu music's return.
        qel->pQelAudio->playMusic(static_cast<SoundStream*>(qel->pResourceManager->find("musicMenu", true)));
    }
    bMusicStopped = false;
}

void ContextIntro::script() {
    GlobalGame* game = gameGlobal();
    double t = sceneTime;
    if (t < LOGO_AT) {
        game->bmp_logo->draw(0, 0);
    } else if (t < STAGE_SPAN_AT) {
        game->bmp_logo->draw(0, 0);
        Skin::drawAt(static_cast<Skin*>(qel->pResourceManager->find("logo:0", true)), 0, 120, 0, WHITE);
        game->textSmall->print(NOTICE_X, noticeTop(game->fontSmall->lineHeight),
                               qel->pLanguage->getString(StringId::COPYRIGHT), FONT_ALIGN_RIGHT);
    } else if (t < PAN_AT) {
        // STAGE_AT is tested only in this branch, so it has to stay between STAGE_SPAN_AT and
        // PAN_AT or the stage is never built.
        if (isTime(STAGE_AT))
            buildStage();
    } else if (t < TURN_AT) {
        chaseScene();
    } else {
        raceOff();
    }
}

void ContextIntro::buildStage() {
    GlobalGame* game = gameGlobal();
    addChild(new Sky(true));
    // Position and picture share the index, so the order of PLANET_DISTANCES must match the
    // surfaces in bmp_planets.
    for (int i = 0; i < PLANETS; ++i)
        addChild(new SpriteObject(planetX[i], 239, game->bmp_planets->getSurf(i)));
    addCaptions(this, STAGE_CAPTIONS);
}

// Called on every chase tick from ACTORS_AT on, so the early return keeps it to one pair. Both are
// placed relative to the camera, with the fighter 300 to the right of the vorlack it chases.
void ContextIntro::makeActors() {
    if (fighter)
        return;
    GlobalGame* game = gameGlobal();
    double camX = game->cameraX;
    fighter = new SpriteObject(camX + 960, 260, game->bmp_fighterSideView->getSurf(0));
    loneVorlack = new VorlackIntro(camX + 660, 260, -3);
    addChild(loneVorlack);
}

void ContextIntro::pourSwarm() {
    for (const SwarmGroup& group : SWARM)
        for (int i = 0; i < group.count; ++i) {
            // Two separate statements fix the order of the draws; as arguments of one call they
            // could be evaluated either way round, and a seed would give another swarm.
            int y = qelRand() % group.yRange + group.yBase;
            int x = group.xBase - qelRand() % SWARM_X_RANGE;
            addChild(new VorlackIntro(x, y, group.speed));
        }
}

void ContextIntro::chaseScene() {
    GlobalGame* game = gameGlobal();
    // The camera stops 320 left of the home planet: -126 - 320 = -446.
    double home = planetX[HOME_PLANET] - 320;
    if (game->cameraX > home)
        game->cameraX -= 1;
    if (isTime(PLOT_AT))
        addCaptions(this, PLOT_CAPTIONS);
    // A threshold rather than a single moment, so a late frame still makes the actors, and before
    // the laser below needs the fighter.
    if (sceneTime >= ACTORS_AT)
        makeActors();
    if (isTime(LASER_AT) && fighter) {
        laser = new SpriteObject(fighter->x, fighter->y + 1, game->bmp_crystal->getSurf(24));
        addChild(laser);
        game->wav_weaponLaser->play();
    }
    if (isTime(SWARM_AT))
        pourSwarm();
    if (!fighter)
        return;
    if (laser) {
        // The laser gains 5 a tick on the fighter, which moves left by 5, and hits once it has
        // passed the vorlack's x.
        laser->x -= 10;
        if (loneVorlack && loneVorlack->x > laser->x) {
            // The explosion is given camera-relative coordinates, unlike the vorlack, which keeps
            // its world position.
            addChild(new Explosion(loneVorlack->x - game->cameraX, loneVorlack->y - game->cameraY, 50, 3.0, 0, TWO_PI));
            game->wav_vorlackHit->play();
            loneVorlack->bPanic = true;
            loneVorlack->speed = -6;
            removeChild(laser);
            laser->destroy();
            // Clearing the pointer makes later ticks skip this block, so the hit happens once.
            laser = nullptr;
        }
    }
    fighter->x -= 5;
    flame.targetThrust = 3;
    // The flame is placed after the fighter has moved, on its right while it flies left; raceOff()
    // swaps the side.
    flame.x = fighter->x + 16;
    flame.y = fighter->y + 5;
    flame.update();
    fighter->update();
}

void ContextIntro::raceOff() {
    GlobalGame* game = gameGlobal();
    bool bTurn = isTime(TURN_AT);
    if (!fighter) {
        // A frame that jumped over the fighter's entrance and its turn.
        makeActors();
        bTurn = true;
    }
    if (isTime(TURN_AT)) {
        qel->pQelAudio->stopMusic();
        bMusicStopped = true;
        game->wav_recordscratch->play();
    }
    if (bTurn) {
        fighter->pSurface = game->bmp_fighterSideView->getSurf(1);
        // Puts the fighter 540 left of the camera's x, from where it advances 10 a tick to the
        // right.
        fighter->x = game->cameraX - 540;
    }
    if (isTime(ENGINE_AT))
        game->wav_engineStart->play();
    if (isTime(MUSIC_AT)) {
        qel->pQelAudio->playMusic(static_cast<SoundStream*>(qel->pResourceManager->find("musicMenu", true)));
        bMusicStopped = false;
    }
    if (isTime(MESS_AT))
        addCaptions(this, MESS_CAPTIONS);
    // The rest of the tick still runs after this, so the fighter and its smoke get one more step.
    if (isTime(END_AT))
        bFinished = true;
    fighter->x += 10;
    flame.targetThrust = 5;
    flame.x = fighter->x - 16;
    flame.y = fighter->y + 5;
    flame.update();
    fighter->update();
    addChild(new Smoke(flame.x - game->cameraX, flame.y - game->cameraY, 12, 1.5, 0, TWO_PI));
}
