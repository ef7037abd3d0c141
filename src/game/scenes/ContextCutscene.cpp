/*
 * Sets up a skippable scene over its own sky, starts its music if the game setting allows, and
 * fades the music on closing.
 */
#include "game/scenes/ContextCutscene.h"

#include "engine/core/config/ResourceManager.h"
#include "engine/core/engine/Qel.h"
#include "engine/media/audio/QelAudio.h"
#include "engine/media/audio/SoundStream.h"
#include "game/core/GlobalGame.h"

ContextCutscene::ContextCutscene() : sky(true) {
    bDeleteWhenPopped = true;
    bSkippable = true;
    bFadeIn = true;
    // This points into the object itself, so a copy of the scene would refer to the original's
    // sky.
    pPreContext = &sky;
    if (gameGlobal()->gameData.bInGameMusic) {
        auto* music = static_cast<SoundStream*>(qel->pResourceManager->find("musicCutscene", true));
        qel->pQelAudio->playMusic(music);
    }
}

ContextCutscene::~ContextCutscene() = default;

void ContextCutscene::onClose() { qel->pQelAudio->fadeMusic(0, 1.0); }
