#pragma once
// A piece of music streamed from its file, which is read a piece at a time
// as the stream plays (from the disk or from the data archive) rather than
// held whole: a stream that is not playing holds none of it. A missing file
// is fatal when the stream is made, muted or not; a muted run makes no
// stream and reads nothing.
#include "engine/core/objects/QelBase.h"
#include "engine/media/audio/StreamedFile.h"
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

    StreamedFile f; // read by the stream's decoder while the stream lives
    HSTREAM pStream = 0;
};
