/*
 * Loads a sample, either from frames a read-ahead worker has already decoded or from the file's
 * bytes, and fires one-shot playbacks of it. Each playback sets the rate on a temporary
 * SoundChannel before starting it, and the channel checks the replay interval kept in this object,
 * so both ways of playing share one limit.
 */
#include "engine/media/audio/Sound.h"

#include "engine/core/engine/Qel.h"
#include "engine/core/engine/QelRandom.h"
#include "engine/core/objects/ClassInfo.h"
#include "engine/core/objects/Utilities.h"
#include "engine/core/storage/ErrorManager.h"
#include "engine/core/storage/FileManager.h"
#include "engine/core/storage/Logger.h"
#include "engine/core/storage/MemoryFile.h"
#include "engine/media/audio/QelAudio.h"
#include "engine/media/audio/SoundChannel.h"

QEL_REGISTER_CLASS(Sound, QelBase, nullptr)

namespace {
// What a read-ahead worker leaves for the sound: its frames.
struct PreparedSound : ReadAhead::Prepared {
    BASS_DECODED_SAMPLE decoded;
};
} // namespace

Sound::Sound(const std::string& fileName, bool bLoop, int maxPlaybacks) {
    if (qel->pQelAudio->bMute)
        return;
    logEvent("Sound::Sound", format("Loading sound file '%s'.", fileName.c_str()));
    // With OVER_POS, a request beyond maxPlaybacks takes over the voice that has played furthest
    // instead of failing.
    DWORD bassFlags = (bLoop ? BASS_SAMPLE_LOOP : 0) | BASS_SAMPLE_OVER_POS | BASS_SAMPLE_VAM;
    std::unique_ptr<ReadAhead::Prepared> prepared =
        qel->pFileManager ? qel->pFileManager->takePrepared(fileName) : nullptr;
    // The cast of a null pointer gives null, so no file manager, nothing prepared and another kind
    // of preparation all end in the plain load.
    if (auto* sound = dynamic_cast<PreparedSound*>(prepared.get())) {
        pSample = BASS_SampleLoadDecoded(sound->decoded, static_cast<DWORD>(maxPlaybacks), bassFlags);
    } else {
        MemoryFile f(fileName);
        pSample = BASS_SampleLoad(TRUE, f.pData.get(), 0, static_cast<DWORD>(f.size),
                                  static_cast<DWORD>(maxPlaybacks), bassFlags);
    }
    if (!pSample) {
        // Read before the logging, since a later library call would replace the code.
        const int code = BASS_ErrorGetCode();
        logEvent("Sound::Sound", format("Could not load the sound '%s': %s.", fileName.c_str(),
                                        QelAudio::explainLoadFailure(code).c_str()));
        QEL_STATEMENT_FAILED(QelAudio::getBASSErrorString(code),
                             "pSample=BASS_SampleLoad( true, f.pData, 0, f.size, maxPlaybacks, bassFlags| "
                             "BASS_SAMPLE_OVER_POS | BASS_SAMPLE_VAM )",
                             "Sound::Sound");
    }
    info = BASS_SAMPLE{};
    // SoundChannel::setFrequency multiplies its ratios by info.freq, so a loaded sample needs this
    // record.
    if (!BASS_SampleGetInfo(pSample, &info))
        QEL_STATEMENT_FAILED(QelAudio::getBASSErrorString(BASS_ErrorGetCode()), "BASS_SampleGetInfo(pSample,&info)",
                             "Sound::Sound");
    logEvent("Sound::Sound", format("\t%d Hz, %s.", static_cast<int>(info.freq), info.chans == 1 ? "mono" : "stereo"));
}

std::unique_ptr<ReadAhead::Prepared> Sound::prepare(const std::string&, std::vector<std::uint8_t>& bytes) {
    auto prepared = std::make_unique<PreparedSound>();
    // The size is tested first because the cast to DWORD would keep only its low 32 bits.
    if (bytes.size() > 0xffffffffu ||
        !BASS_SampleDecode(bytes.data(), static_cast<DWORD>(bytes.size()), prepared->decoded))
        return nullptr;
    return prepared;
}

// Samples live until the audio library is freed at shutdown.
Sound::~Sound() = default;

void Sound::play() {
    SoundChannel channel(this);
    int r = qelRand() & 0xFFFF;
    // The range fields are offsets from 1: with -0.1 and 0.1, r = 16384 is halfway and gives a
    // ratio of 1.0.
    float ratio = 1 + randomFreqMin + (randomFreqMax - randomFreqMin) * static_cast<float>(r) / 32768.0f;
    channel.setFrequency(ratio, 0);
    channel.play();
}

void Sound::playAt(Sound* pSound, float frequency) {
    SoundChannel channel(pSound);
    channel.setFrequency(frequency, 0);
    channel.play();
}
