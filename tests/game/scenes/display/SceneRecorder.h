#pragma once
// What a running scene does, frame by frame: the frame in which each game
// sound started a voice (its sound's last play time moved), in order.
#include "engine/media/audio/Sound.h"
#include "game/core/GlobalGame.h"
#include "game/core/ResourceHandle.h"

#include <string>
#include <utility>
#include <vector>

namespace gametest {

class SceneRecorder {
public:
    SceneRecorder() {
        GlobalGame* g = gameGlobal();
        watch("wav_bonewah", g->wav_bonewah);
        watch("wav_carhorn", g->wav_carhorn);
        watch("wav_coinBounce", g->wav_coinBounce);
        watch("wav_engineStart", g->wav_engineStart);
        watch("wav_engineStop", g->wav_engineStop);
        watch("wav_jetsonsEngine", g->wav_jetsonsEngine);
        watch("wav_policeSiren", g->wav_policeSiren);
        watch("wav_recordscratch", g->wav_recordscratch);
        watch("wav_skid", g->wav_skid);
        watch("wav_vorlackHit", g->wav_vorlackHit);
        watch("wav_weaponLaser", g->wav_weaponLaser);
        watch("wav_whistle", g->wav_whistle);
        watch("wav_victory", g->wav_victory);
    }
    // After frame number `frame`: notes each sound that played in it.
    void look(int frame) {
        for (Watched& w : watched)
            if (w.sound->lastPlayTime != w.seen) {
                w.seen = w.sound->lastPlayTime;
                played.emplace_back(frame, w.name);
            }
    }
    std::vector<std::pair<int, std::string>> played;

private:
    struct Watched {
        std::string name;
        Sound* sound;
        double seen;
    };
    void watch(const char* name, ResourceHandle* handle) {
        auto* sound = static_cast<Sound*>(handle->pResource);
        watched.push_back({name, sound, sound->lastPlayTime});
    }
    std::vector<Watched> watched;
};

} // namespace gametest
