#pragma once
// A piece of music streamed from a file kept whole in memory for the
// stream's lifetime. A muted run still reads the file but makes no stream.
#include "engine/core/objects/QelBase.h"
#include "engine/core/storage/MemoryFile.h"
#include "platform/bass/Bass.h"

#include <string>

class SoundStream : public QelBase {
public:
    SoundStream(const std::string& fileName, bool bLoop);
    ~SoundStream() override;

    // Clamped to 0..1 (NaN gives 0); fadeSeconds 0 (or negative, or NaN) sets
    // it at once, and a fade to 0 fades out and stops the stream.
    void setVolume(float volume, double fadeSeconds);
    // From the start at full volume unless it is playing; a fade still
    // running on a playing stream is cancelled and the volume set to full.
    void play();

    MemoryFile f;
    HSTREAM pStream = 0;
};
