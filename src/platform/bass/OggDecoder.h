#pragma once
// Ogg Vorbis decoding through libvorbisfile, from the caller's bytes in memory
// (read in place: they must outlive the decoder) or through the caller's file
// callbacks (called only while the decoder is open, by the thread using it).
// One thread at a time.
#include "platform/bass/Bass.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class OggDecoder {
public:
    OggDecoder();
    ~OggDecoder();
    OggDecoder(const OggDecoder&) = delete;
    OggDecoder& operator=(const OggDecoder&) = delete;

    // False when the bytes are not an Ogg Vorbis stream.
    bool open(const void* data, std::size_t length);
    // The same, reading the file through the callbacks (their close is not
    // called: the file belongs to the caller).
    bool open(const BASS_FILEPROCS& procs, void* user);
    bool isOpen() const { return file != nullptr; }
    // Lets go of the decoding state; the bytes can be opened again.
    void close();
    int channels() const { return chans; }
    long rate() const { return sampleRate; }
    // Decodes up to maxFrames interleaved float frames; 0 at the end, < 0 on a broken stream.
    long read(float* out, long maxFrames);
    // Back to the first frame; false (and closed) when that fails.
    bool rewind();
    // Decodes everything that is left.
    bool decodeAll(std::vector<float>& out);
    // Decodes a freshly opened stream whole into 16-bit frames, where a frame
    // value v stands for v * scale / 32768. The scale is 1 unless the decoded
    // sound goes past full scale (a lossy decode may overshoot), in which case
    // it is decoded once more at its own peak, so that nothing is clipped.
    bool decodeAll(std::vector<std::int16_t>& out, float& scale);

    // Read callbacks of libvorbisfile over the memory block.
    std::size_t readBytes(void* to, std::size_t size, std::size_t count);
    int seekBytes(std::int64_t offset, int whence);
    long tellBytes() const { return static_cast<long>(position); }

private:
    // Reads to the end, handing each piece to take(values, count); false on
    // a broken stream.
    template <class Take> bool readPieces(Take take);
    // Opens the source already chosen, from its first byte.
    bool start();
    // One pass of decodeAll at 32768 / scale steps per unit; peak is the
    // largest finite magnitude decoded.
    bool decodeScaled(std::vector<std::int16_t>& out, float scale, float& peak);

    struct File;
    File* file = nullptr;
    const unsigned char* bytes = nullptr; // the bytes in memory, or null for the callbacks
    BASS_FILEPROCS procs{};
    void* user = nullptr;
    std::size_t size = 0;
    std::size_t position = 0;
    int chans = 0;
    long sampleRate = 0;
    // Whether a read since the last open found anything but the end.
    bool bPastStart = false;
};
