/*
 * Plays music through a library stream that pulls its bytes from the member file by callbacks.
 * Nothing is heard until play() starts it; setVolume() then changes or fades it, and a fade to 0
 * ends it, so that the next play() starts over.
 */
#include "engine/media/audio/SoundStream.h"

#include "engine/core/engine/Qel.h"
#include "engine/core/objects/Utilities.h"
#include "engine/core/storage/ErrorManager.h"
#include "engine/core/storage/Logger.h"
#include "engine/media/audio/QelAudio.h"

SoundStream::SoundStream(const std::string& fileName, bool bLoop) : f(fileName) {
    if (qel->pQelAudio->bMute)
        return;
    logEvent("SoundStream::SoundStream", format("Creating stream for '%s'.", fileName.c_str()));
    DWORD bassFlags = bLoop ? BASS_SAMPLE_LOOP : 0;
    // The callbacks are given the address of f, so this object must stay where it is while the
    // stream lives.
    pStream = BASS_StreamCreateFileUser(STREAMFILE_NOBUFFER, bassFlags, &StreamedFile::procs, &f);
    if (!pStream) {
        const int code = BASS_ErrorGetCode();
        logEvent("SoundStream::SoundStream", format("Could not load the music '%s': %s.", fileName.c_str(),
                                                    QelAudio::explainLoadFailure(code).c_str()));
        QEL_STATEMENT_FAILED(QelAudio::getBASSErrorString(code),
                             "pStream=BASS_StreamCreateFile( true, f.pData, 0, f.size, bassFlags)",
                             "SoundStream::SoundStream");
    }
}

SoundStream::~SoundStream() {
    // Freed here, before the members go, because the decoder may read f until the stream is gone.
    if (pStream) {
        BASS_ChannelStop(pStream);
        BASS_StreamFree(pStream);
    }
}

void SoundStream::setVolume(float volume, double fadeSeconds) {
    volume = clampUnit(volume);
    DWORD milliseconds = secondsToMilliseconds(fadeSeconds);
    if (milliseconds == 0) {
        BASS_ChannelSetAttribute(pStream, BASS_ATTRIB_VOL, volume);
        // A stream faded to nothing at once is over, not silent forever.
        if (volume == 0)
            BASS_ChannelStop(pStream);
        return;
    }
    // The library takes a negative volume target as fade out, then stop; a target of 0 would leave
    // the stream running unheard.
    BASS_ChannelSlideAttribute(pStream, BASS_ATTRIB_VOL, volume == 0 ? -0.001f : volume,
                               milliseconds);
}

void SoundStream::play() {
    if (BASS_ChannelIsActive(pStream) != BASS_ACTIVE_PLAYING) {
        // An earlier fade or setVolume() may have left the volume low.
        BASS_ChannelSetAttribute(pStream, BASS_ATTRIB_VOL, 1);
        BASS_ChannelPlay(pStream, TRUE);
        return;
    }
    // Playing a stream that is fading out brings it back: cancel the fade.
    if (BASS_ChannelIsSliding(pStream, BASS_ATTRIB_VOL))
        BASS_ChannelSetAttribute(pStream, BASS_ATTRIB_VOL, 1);
}
