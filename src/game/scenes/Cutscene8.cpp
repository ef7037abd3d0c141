/*
 * A Chase holds everything that differs between the police scenes, and the protected constructor
 * builds the children and the fighter's path from it. Each frame script() advances the fighter,
 * handles the timed events, lifts the pursuer once the siren has started, and last moves the
 * flames to it. The fighter's path alone decides when the scene ends.
 */
#include "game/scenes/Cutscene8.h"

#include "engine/core/config/ResourceManager.h"
#include "engine/core/engine/Qel.h"
#include "engine/media/audio/Sound.h"
#include "game/core/GlobalGame.h"
#include "game/core/ResourceHandle.h"
#include "game/core/SpriteObject.h"
#include "game/core/Surface.h"
#include "game/core/SurfaceChain.h"
#include "game/effects/EngineFlame.h"
#include "game/effects/Smoke.h"
#include "game/scenes/CutsceneActions.h"

namespace {

constexpr double ENGINE_AT = 2.0;
constexpr int FLAME_THRUST = 3;
constexpr double FLAME_ASIDE = 5;
constexpr double FLAME_BELOW = 15;
constexpr int PUFFS = 5;
constexpr double PUFF_SPEED = 3.0;
constexpr double DOWN = static_cast<double>(1.5707963705062866f);
constexpr double SPREAD = static_cast<double>(3.1415927410125732f);

Sound* sirenSound() { return static_cast<Sound*>(qel->pResourceManager->find("wav_policeSiren", true)); }

} // namespace

Cutscene8::Cutscene8() : Cutscene8(Chase{220, 3.0, 6.0, 240, gameGlobal()->bmp_cutscene_speedtrap, 7.0, 5}) {}

Cutscene8::Cutscene8(const Chase& chase) : sirenChannel(sirenSound()), sirenAt(chase.sirenAt), riseSpeed(chase.riseSpeed) {
    showsOnly("bmp_cutscene_police");
    showsOnly("bmp_cutscene_speedtrap");
    GlobalGame* game = gameGlobal();
    // A reference to the pointer, so that the new flame is stored in the member array and script()
    // can move it later.
    for (EngineFlame*& flame : flames) {
        flame = new EngineFlame();
        flame->targetThrust = FLAME_THRUST;
        addChild(flame);
    }
    // Added after the flames and before the picture, which sets who covers whom: the car hides the
    // flames' roots, the picture hides the car.
    pursuer = new SpriteObject(320, chase.pursuerY, game->bmp_cutscene_police->getSurf(0));
    addChild(pursuer);
    if (chase.picture)
        addChild(new SpriteObject(320, 240, chase.picture));

    cutscene::boost(fighter);
    fighter.setPosition(chase.fighterX, 550);
    fighter.addWait(chase.waitBefore);
    fighter.moveTo(chase.fighterX, -50, PATH_AUTO, PATH_AUTO, 0, 0, 0);
    fighter.addWait(chase.waitAfter);
}

Cutscene8::~Cutscene8() = default;

void Cutscene8::script() {
    fighter.update();
    cutscene::engineSmoke(*this, fighter);
    if (isTime(ENGINE_AT)) {
        gameGlobal()->wav_engineStart->play();
    } else if (isTime(sirenAt)) {
        // The car does not move in this frame. It rises from the next one on, here by 5 per frame:
        // 240, 235, 230.
        sirenChannel.play();
    } else if (sceneTime > sirenAt) {
        pursuer->y -= riseSpeed;
        for (EngineFlame* flame : flames)
            addChild(new Smoke(flame->x, flame->y, PUFFS, PUFF_SPEED, DOWN, SPREAD));
    }
    // Done on every frame, also before the siren, and after the car has moved, so that the flames
    // never trail a step behind it.
    flames[0]->x = pursuer->x - FLAME_ASIDE;
    flames[0]->y = pursuer->y + FLAME_BELOW;
    flames[1]->x = pursuer->x + FLAME_ASIDE;
    flames[1]->y = pursuer->y + FLAME_BELOW;
    if (fighter.bPathDone)
        bFinished = true;
}

void Cutscene8::onClose() {
    sirenChannel.stop();
    ContextCutscene::onClose();
}
