#include "game/scenes/ContextCutscene.h"

#include "engine/core/Qel.h"
#include "engine/core/ResourceManager.h"
#include "engine/media/QelAudio.h"
#include "engine/media/SoundStream.h"
#include "game/core/GlobalGame.h"

ContextCutscene::ContextCutscene() : sky(true) {
    bDeleteWhenPopped = true;
    bSkippable = true;
    bFadeIn = true;
    pPreContext = &sky;
    if (gameGlobal()->gameData.bInGameMusic) {
        auto* music = static_cast<SoundStream*>(qel->pResourceManager->find("musicCutscene", true));
        qel->pQelAudio->playMusic(music);
    }
}

ContextCutscene::~ContextCutscene() = default;

void ContextCutscene::onClose() { qel->pQelAudio->fadeMusic(0, 1.0); }
