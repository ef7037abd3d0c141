#include "engine/media/audio/SoundChannel.h"

#include "engine/core/engine/Qel.h"
#include "engine/core/engine/TimeKeeper.h"
#include "engine/core/objects/ClassInfo.h"
#include "engine/core/objects/Utilities.h"
#include "engine/core/storage/ErrorManager.h"
#include "engine/media/audio/Sound.h"

#include <algorithm>

QEL_REGISTER_CLASS(SoundChannel, QelBase, nullptr)

namespace {
double gameTime() { return qel->pTimeKeeper->getGameTime(); }

// A slide time that is negative, NaN or shorter than a millisecond sets the
// value at once; one too long for the mixer slides over its longest time.
void setOrSlide(HCHANNEL channel, DWORD attrib, float value, double slideSeconds) {
    DWORD milliseconds = secondsToMilliseconds(slideSeconds);
    if (milliseconds == 0)
        BASS_ChannelSetAttribute(channel, attrib, value);
    else
        BASS_ChannelSlideAttribute(channel, attrib, value, milliseconds);
}
} // namespace

SoundChannel::SoundChannel(Sound* sound) : pSound(sound) {
    QEL_ASSERT(pSound != NULL, "SoundChannel::SoundChannel");
    channel = BASS_SampleGetChannel(pSound->pSample, FALSE);
}

// The voice plays on to its end.
SoundChannel::~SoundChannel() = default;

void SoundChannel::setFrequency(float value, double slideSeconds) {
    if (value <= 100)
        value = std::max(value, 0.0f) * static_cast<float>(pSound->info.freq);
    setOrSlide(channel, BASS_ATTRIB_FREQ, value, slideSeconds);
}

void SoundChannel::setPan(float pan, double slideSeconds) {
    setOrSlide(channel, BASS_ATTRIB_PAN, std::clamp(pan, -1.0f, 1.0f), slideSeconds);
}

void SoundChannel::stop() { BASS_ChannelStop(channel); }

void SoundChannel::play() {
    double now = gameTime();
    if (now >= pSound->lastPlayTime + pSound->minReplayInterval) {
        BASS_ChannelPlay(channel, FALSE);
        pSound->lastPlayTime = gameTime();
    } else {
        BASS_ChannelStop(channel);
    }
}
