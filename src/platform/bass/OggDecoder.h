#pragma once
// Ogg Vorbis decoding from memory through libvorbisfile. The decoder reads
// the caller's bytes in place: they must outlive it. One thread at a time.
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
    int channels() const { return chans; }
    long rate() const { return sampleRate; }
    // Decodes up to maxFrames interleaved float frames; 0 at the end, < 0 on a broken stream.
    long read(float* out, long maxFrames);
    // Back to the first frame; false (and closed) when that fails.
    bool rewind();
    // Decodes everything that is left.
    bool decodeAll(std::vector<float>& out);

    // Read callbacks of libvorbisfile over the memory block.
    std::size_t readBytes(void* to, std::size_t size, std::size_t count);
    int seekBytes(std::int64_t offset, int whence);
    long tellBytes() const { return static_cast<long>(position); }

private:
    struct File;
    File* file = nullptr;
    const unsigned char* bytes = nullptr;
    std::size_t size = 0;
    std::size_t position = 0;
    int chans = 0;
    long sampleRate = 0;
    // Whether a read since the last open found anything but the end.
    bool bPastStart = false;
};
