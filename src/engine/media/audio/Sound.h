#pragma once
// A sound effect: an Ogg sample loaded whole into the audio library. Short
// effects play through play()/playAt() on a temporary channel; objects that
// steer or stop a sound keep a SoundChannel. A muted run loads nothing and
// every play is silent. Main thread only.
#include "engine/core/objects/QelBase.h"
#include "platform/bass/Bass.h"

#include <string>

class Sound : public QelBase {
public:
    Sound(const std::string& fileName, bool bLoop, int maxPlaybacks);
    ~Sound() override;
    const ClassInfo* getClassInfo() const override;

    // Plays once at a random frequency ratio within the sound's range.
    void play();
    // Plays once at a frequency: a ratio up to 100, otherwise Hz.
    static void playAt(Sound* pSound, float frequency);

    double lastPlayTime = 0;
    double minReplayInterval = 0;
    float randomFreqMin = 0;
    float randomFreqMax = 0;
    HSAMPLE pSample = 0;
    BASS_SAMPLE info{};
};
