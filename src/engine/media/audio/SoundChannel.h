#pragma once
// One voice of a Sound, with its own frequency and pan. Destroying the object
// leaves the voice playing to its end.
#include "engine/core/objects/QelBase.h"
#include "platform/bass/Bass.h"

class Sound;

class SoundChannel : public QelBase {
public:
    explicit SoundChannel(Sound* pSound);
    ~SoundChannel() override;
    const ClassInfo* getClassInfo() const override;

    // value up to 100 is a ratio of the sample's own rate (negative gives 0),
    // above 100 a rate in Hz; slideSeconds 0 (or negative, or NaN) sets it
    // at once.
    void setFrequency(float value, double slideSeconds);
    // pan -1 (left) .. 1 (right), clamped.
    void setPan(float pan, double slideSeconds);
    void stop();
    // Starts the voice unless the sound's replay interval has not passed,
    // in which case the voice is stopped instead.
    void play();

    Sound* pSound;
    HCHANNEL channel = 0;
};
