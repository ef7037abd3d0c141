#pragma once
// A sound effect: an Ogg sample loaded whole into the audio library. Short
// effects play through play()/playAt() on a temporary channel; objects that
// steer or stop a sound keep a SoundChannel. A muted run loads nothing and
// every play is silent. Main thread only, but for prepare(), which a
// read-ahead worker runs.
#include "engine/core/objects/QelBase.h"
#include "engine/core/storage/ReadAhead.h"
#include "platform/bass/Bass.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Sound : public QelBase {
public:
    // Loads the file, or takes the frames a read-ahead queue decoded for it.
    Sound(const std::string& fileName, bool bLoop, int maxPlaybacks);
    ~Sound() override;
    const ClassInfo* getClassInfo() const override;

    // Plays once at a random frequency ratio within the sound's range.
    void play();
    // Plays once at a frequency: a ratio up to 100, otherwise Hz.
    static void playAt(Sound* pSound, float frequency);

    // A read-ahead preparation: the file's bytes decoded whole, or null when
    // they do not decode (the file is then read and refused at its load).
    static std::unique_ptr<ReadAhead::Prepared> prepare(const std::string& fileName, std::vector<std::uint8_t>& bytes);

    double lastPlayTime = 0;
    double minReplayInterval = 0;
    float randomFreqMin = 0;
    float randomFreqMax = 0;
    HSAMPLE pSample = 0;
    BASS_SAMPLE info{};
};
