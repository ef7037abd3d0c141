#include "platform/bass/OggDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vorbis/vorbisfile.h>

struct OggDecoder::File {
    OggVorbis_File vf;
};

namespace {
size_t readCallback(void* ptr, size_t size, size_t nmemb, void* source) {
    return static_cast<OggDecoder*>(source)->readBytes(ptr, size, nmemb);
}
int seekCallback(void* source, ogg_int64_t offset, int whence) {
    return static_cast<OggDecoder*>(source)->seekBytes(offset, whence);
}
long tellCallback(void* source) { return static_cast<OggDecoder*>(source)->tellBytes(); }
} // namespace

OggDecoder::OggDecoder() = default;

OggDecoder::~OggDecoder() {
    close();
}

void OggDecoder::close() {
    if (!file)
        return;
    ov_clear(&file->vf);
    delete file;
    file = nullptr;
}

std::size_t OggDecoder::readBytes(void* to, std::size_t elementSize, std::size_t count) {
    if (elementSize == 0)
        return 0;
    std::size_t wanted = elementSize * count;
    std::size_t left = size - position;
    std::size_t n = wanted < left ? wanted : left;
    if (bytes) {
        std::memcpy(to, bytes + position, n);
    } else if (n > 0) {
        // A reader that says it gave more than it was asked for gave nothing.
        DWORD asked = static_cast<DWORD>(std::min<std::size_t>(n, 1u << 30));
        DWORD got = procs.read(to, asked, user);
        n = got <= asked ? got : 0;
    }
    position += n;
    return n / elementSize;
}

int OggDecoder::seekBytes(std::int64_t offset, int whence) {
    std::int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<std::int64_t>(position)
                                                                    : static_cast<std::int64_t>(size);
    std::int64_t to = base + offset;
    if (to < 0 || to > static_cast<std::int64_t>(size))
        return -1;
    if (!bytes && !procs.seek(static_cast<std::uint64_t>(to), user))
        return -1;
    position = static_cast<std::size_t>(to);
    return 0;
}

bool OggDecoder::open(const void* data, std::size_t length) {
    if (file || !data)
        return false;
    bytes = static_cast<const unsigned char*>(data);
    size = length;
    return start();
}

bool OggDecoder::open(const BASS_FILEPROCS& fileProcs, void* fileUser) {
    if (file || !fileProcs.length || !fileProcs.read || !fileProcs.seek)
        return false;
    bytes = nullptr;
    procs = fileProcs;
    user = fileUser;
    size = static_cast<std::size_t>(procs.length(user));
    return start();
}

bool OggDecoder::start() {
    position = 0;
    if (!bytes && !procs.seek(0, user))
        return false;
    file = new File();
    ov_callbacks callbacks{readCallback, seekCallback, nullptr, tellCallback};
    if (ov_open_callbacks(this, &file->vf, nullptr, 0, callbacks) != 0) {
        delete file;
        file = nullptr;
        return false;
    }
    vorbis_info* info = ov_info(&file->vf, -1);
    if (!info || info->channels < 1 || info->channels > 2 || info->rate <= 0) {
        ov_clear(&file->vf);
        delete file;
        file = nullptr;
        return false;
    }
    chans = info->channels;
    sampleRate = info->rate;
    bPastStart = false;
    return true;
}

long OggDecoder::read(float* out, long maxFrames) {
    if (!file)
        return -1;
    long done = 0;
    while (done < maxFrames) {
        float** pcm = nullptr;
        int section = 0;
        long n = ov_read_float(&file->vf, &pcm, static_cast<int>(maxFrames - done), &section);
        bPastStart = bPastStart || n != 0;
        if (n == OV_HOLE)
            continue;
        if (n < 0)
            return done > 0 ? done : -1;
        if (n == 0)
            break;
        // A chained file may change its channel count between links; the
        // caller's buffers are laid out for the first link's count.
        vorbis_info* info = ov_info(&file->vf, section);
        if (!info || info->channels != chans)
            return done > 0 ? done : -1;
        for (long i = 0; i < n; ++i)
            for (int c = 0; c < chans; ++c)
                out[(done + i) * chans + c] = pcm[c][i];
        done += n;
    }
    return done;
}

bool OggDecoder::rewind() {
    // The same bytes opened afresh rather than a seek to the start: on some
    // damaged streams libvorbisfile's seek leaves its page buffer in a state
    // that the next read overruns, where a fresh open checks the data again.
    // While every read since the open found the end at once, reading on
    // gives what a fresh open would, so the open is left out: a stream is
    // rewound before it first plays, and one without frames at every pass
    // of a loop.
    if (!file)
        return false;
    if (!bPastStart)
        return true;
    close();
    return start();
}

namespace {
// The nearest 16-bit value, held to the 16-bit range; NaN, which no sound
// should hold, is silence.
std::int16_t sixteenBits(float v) {
    if (std::isnan(v))
        return 0;
    return static_cast<std::int16_t>(std::lrintf(std::clamp(v, -32768.0f, 32767.0f)));
}
} // namespace

template <class Take> bool OggDecoder::readPieces(Take take) {
    if (!file)
        return false;
    std::vector<float> piece(4096 * static_cast<size_t>(chans));
    for (;;) {
        long n = read(piece.data(), 4096);
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        take(piece.data(), static_cast<size_t>(n * chans));
    }
}

bool OggDecoder::decodeAll(std::vector<float>& out) {
    return readPieces(
        [&](const float* values, size_t count) { out.insert(out.end(), values, values + count); });
}

bool OggDecoder::decodeAll(std::vector<std::int16_t>& out, float& scale) {
    float peak = 0;
    scale = 1;
    if (!decodeScaled(out, scale, peak))
        return false;
    if (peak <= 32767.0f / 32768.0f)
        return true;
    // Past full scale: the first pass clipped, so decode again with the peak
    // as the largest value.
    scale = peak * (32768.0f / 32767.0f);
    out.clear();
    return rewind() && decodeScaled(out, scale, peak);
}

bool OggDecoder::decodeScaled(std::vector<std::int16_t>& out, float scale, float& peak) {
    const float steps = 32768.0f / scale;
    bool whole = readPieces([&](const float* values, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            float x = values[i];
            if (std::fabs(x) > peak && std::isfinite(x))
                peak = std::fabs(x);
            out.push_back(sixteenBits(x * steps));
        }
    });
    // Samples are held for the whole run: no spare room from the growth.
    out.shrink_to_fit();
    return whole;
}
