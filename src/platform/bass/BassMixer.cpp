/*
 * Mixes samples and streams into stereo float output on SDL's audio thread, while a second thread
 * decodes streams ahead. Handles lead through generation-checked tables to a voice, which holds
 * position, attributes and slides and takes its frames from a sample or a stream's buffer. The
 * mixer mutex guards tables, voices and stream buffers; a stream's decodeMutex guards its decoder.
 * Where both are held, decodeMutex is taken first, and decoding runs without the mixer mutex so
 * that the output need not wait for it. open starts the output and the decoder thread; the
 * destructor ends them.
 */
#include "platform/bass/BassMixer.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

namespace {
// Indexes into Voice::slides. mixFrames walks them as 0 to 2 and attributeOf maps them to fields,
// so all three places must change together.
constexpr int SLIDE_FREQ = 0, SLIDE_VOL = 1, SLIDE_PAN = 2;
// A stream is kept this far ahead of its play position.
constexpr double STREAM_AHEAD_SECONDS = 0.75;
// One decoder read asks for this many frames, about 93 ms at 44100 Hz.
constexpr long DECODE_CHUNK_FRAMES = 4096;

// -1 stands for an unsupported attribute and must be caught before it is used as an index.
int slideIndex(DWORD attrib) {
    switch (attrib) {
    case BASS_ATTRIB_FREQ:
        return SLIDE_FREQ;
    case BASS_ATTRIB_VOL:
        return SLIDE_VOL;
    case BASS_ATTRIB_PAN:
        return SLIDE_PAN;
    default:
        return -1;
    }
}

// CPU time of the calling thread, not elapsed time, so waiting for the mixer mutex does not count
// in the load that audioCallback reports.
double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}
} // namespace

// The first unused entry of a handle table, growing it when all are used;
// -1 when the table is as large as a handle's slot field allows.
template <class T, class Used>
static int freeSlot(std::vector<T>& table, Used used) {
    for (size_t i = 0; i < table.size(); ++i)
        if (!used(table[i]))
            return static_cast<int>(i);
    if (table.size() >= 0xffff)
        return -1;
    // Growing moves the entries, so pointers and references into the table taken before the call
    // are dead. Callers work with the index and take references afterwards.
    table.emplace_back();
    return static_cast<int>(table.size() - 1);
}

// Type in the top 4 bits, generation in the next 12, slot in the low 16: type 2, generation 3 and
// slot 5 give 0x20030005.
DWORD BassMixer::makeHandle(DWORD type, std::uint16_t gen, int slot) {
    return (type << 28) | ((static_cast<DWORD>(gen) & 0xfffu) << 16) | (static_cast<DWORD>(slot) & 0xffffu);
}

namespace {
struct HandleParts {
    DWORD type;
    std::uint16_t gen;
    size_t slot;
};
HandleParts splitHandle(DWORD handle) {
    return {handle >> 28, static_cast<std::uint16_t>((handle >> 16) & 0xfff), handle & 0xffff};
}
} // namespace

// Generations run from 1 to 4095 and then start at 1 again; 0 is skipped. An old handle is told
// from a new one until its slot has gone through the whole range.
static std::uint16_t nextGen(std::uint16_t g) {
    g = static_cast<std::uint16_t>((g + 1) & 0xfff);
    return g == 0 ? 1 : g;
}

BassMixer::BassMixer(int deviceIndex, DWORD rate, DWORD initFlags) : device(deviceIndex), freq(rate), flags(initFlags) {
    // A rate no output takes (a negative one arrives here as a huge DWORD)
    // falls back to one every output takes.
    if (freq < MIN_RATE || freq > MAX_RATE)
        freq = 44100;
    // About 23 ms of output per callback; at MAX_RATE that is 16384 frames,
    // well inside SDL's 16-bit buffer size.
    std::uint64_t frames = 256;
    // At 44100 Hz the limit is 1014300: 256 and 512 frames fall short, and 1024 (1024000) ends the
    // loop.
    while (frames * 1000 < static_cast<std::uint64_t>(freq) * 23)
        frames *= 2;
    bufferFrames = static_cast<int>(frames);
}

BassMixer::~BassMixer() {
    {
        // Setting the flag under the mutex keeps the decoder thread from missing it between its
        // test of quit and its wait.
        std::lock_guard<std::mutex> lock(wakeMutex);
        quit = true;
    }
    wake.notify_all();
    // The thread does not exist when open failed or was not called. Once it is joined, it can no
    // longer be decoding the streams released below.
    if (decoderThread.joinable())
        decoderThread.join();
    // Streams the caller has not freed are freed with the mixer.
    for (StreamSlot& slot : streams)
        if (slot.stream)
            release(*slot.stream);
    // Ends the callback before the voices and buffers it reads are destroyed.
    if (sdlDevice)
        SDL_CloseAudioDevice(sdlDevice);
    if (device != 0)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Device 0 opens no output: no SDL callback runs, so playing voices do not advance, but handles
// and the decoder thread work as usual. With -1 the name stays null, which SDL takes as the system
// default.
bool BassMixer::open(int& error) {
    if (device != 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = BASS_ERROR_DRIVER;
            device = 0; // nothing to quit in the destructor
            return false;
        }
        const char* name = nullptr;
        if (device > 0) {
            int count = SDL_GetNumAudioDevices(0);
            if (device > count) {
                error = BASS_ERROR_DEVICE;
                // The audio subsystem stays started here; the destructor quits it because device
                // is not 0.
                return false;
            }
            name = SDL_GetAudioDeviceName(device - 1, 0);
        }
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(freq);
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = static_cast<Uint16>(bufferFrames);
        want.callback = audioCallback;
        want.userdata = this;
        SDL_AudioSpec have{};
        // The last argument allows no changes, so SDL converts for the hardware and the callback
        // gets stereo float at freq.
        sdlDevice = SDL_OpenAudioDevice(name, 0, &want, &have, 0);
        if (!sdlDevice) {
            error = BASS_ERROR_DEVICE;
            return false;
        }
        // SDL may settle on another buffer size; bufferMilliseconds reports the one in use.
        bufferFrames = have.samples;
    }
    decoderThread = std::thread([this] { decoderLoop(); });
    // SDL opens a device paused. Callbacks begin here, once the rest is set up.
    if (sdlDevice)
        SDL_PauseAudioDevice(sdlDevice, 0);
    error = BASS_OK;
    return true;
}

// Rounds down: 1024 frames at 44100 Hz are 23 ms.
DWORD BassMixer::bufferMilliseconds() const { return static_cast<DWORD>(bufferFrames * 1000 / freq); }

// The music option changes nothing here.
void BassMixer::setGlobalVolume(DWORD option, DWORD value) {
    value = std::min<DWORD>(value, 10000);
    std::lock_guard<std::mutex> lock(mutex);
    if (option == BASS_CONFIG_GVOL_SAMPLE)
        gvolSample = value;
    else if (option == BASS_CONFIG_GVOL_STREAM)
        gvolStream = value;
}

std::uint64_t BassMixer::framesMixed() const {
    std::lock_guard<std::mutex> lock(mutex);
    return mixedFrames;
}

// The SDL device keeps running: mix puts out silence while the flag is set, and mixedFrames goes
// on counting.
bool BassMixer::pause() {
    std::lock_guard<std::mutex> lock(mutex);
    devicePaused = true;
    return true;
}

bool BassMixer::start() {
    std::lock_guard<std::mutex> lock(mutex);
    devicePaused = false;
    return true;
}

// ---------------------------------------------------------------- voices

int BassMixer::allocVoice() {
    // The caller holds the mutex. The voice is claimed at once, so that the next search cannot
    // find it again.
    int v = freeSlot(voices, [](const Voice& x) { return x.inUse; });
    if (v >= 0)
        voices[static_cast<size_t>(v)].inUse = true;
    return v;
}

// The caller holds the mutex, and the result is valid only while it does, since the table may
// grow. A channel handle must lead to a voice with a sample, so it cannot reach a stream's voice;
// that goes through the stream table.
BassMixer::Voice* BassMixer::voiceFor(DWORD handle) {
    HandleParts h = splitHandle(handle);
    if (h.type == TYPE_CHANNEL) {
        if (h.slot < voices.size() && voices[h.slot].inUse && voices[h.slot].gen == h.gen &&
            voices[h.slot].sample >= 0)
            return &voices[h.slot];
    } else if (int slot = streamSlot(handle); slot >= 0) {
        return &voices[static_cast<size_t>(streams[static_cast<size_t>(slot)].voice)];
    }
    return nullptr;
}

// Slot of a live sample, or -1. The range is tested before the entry is read, because a handle can
// be any number.
int BassMixer::sampleSlot(DWORD handle) const {
    HandleParts h = splitHandle(handle);
    if (h.type != TYPE_SAMPLE || h.slot >= samples.size() || !samples[h.slot].inUse || samples[h.slot].gen != h.gen)
        return -1;
    return static_cast<int>(h.slot);
}

int BassMixer::streamSlot(DWORD handle) const {
    HandleParts h = splitHandle(handle);
    if (h.type != TYPE_STREAM || h.slot >= streams.size() || !streams[h.slot].stream || streams[h.slot].gen != h.gen)
        return -1;
    return static_cast<int>(h.slot);
}

// Makes the handles to this voice stale by moving its generation on, and drops its stream
// reference. Callers that keep the voice set inUse again.
void BassMixer::renew(Voice& v) {
    std::uint16_t g = nextGen(v.gen);
    v = Voice{};
    v.gen = g;
}

// Frequency, volume and pan stay as they are, so a stop in the middle of a fade keeps the volume
// reached.
void BassMixer::stopVoice(Voice& v) {
    v.playing = false;
    v.paused = false;
    for (Slide& s : v.slides)
        s.active = false;
}

// ---------------------------------------------------------------- samples

HSAMPLE BassMixer::sampleLoad(const void* data, DWORD length, DWORD max, DWORD sampleFlags, int& error) {
    if (!data || length == 0 || max < 1 || max > 65535) {
        error = BASS_ERROR_ILLPARAM;
        return 0;
    }
    std::vector<std::int16_t> pcm;
    float scale = 1;
    int chans = 0;
    DWORD rate = 0;
    if (!decodeSample(data, length, pcm, scale, chans, rate)) {
        error = BASS_ERROR_FILEFORM;
        return 0;
    }
    return sampleAdd(std::move(pcm), scale, chans, rate, max, sampleFlags, error);
}

bool BassMixer::decodeSample(const void* data, DWORD length, std::vector<std::int16_t>& pcm, float& scale,
                             int& chans, DWORD& rate) {
    if (!data || length == 0)
        return false;
    OggDecoder decoder;
    // A file that decodes to no frames counts as a failure too.
    if (!decoder.open(data, length) || !decoder.decodeAll(pcm, scale) || pcm.empty())
        return false;
    chans = decoder.channels();
    rate = static_cast<DWORD>(decoder.rate());
    return true;
}

HSAMPLE BassMixer::sampleAdd(std::vector<std::int16_t>&& pcm, float scale, int chans, DWORD rate, DWORD max,
                             DWORD sampleFlags, int& error) {
    if (max < 1 || max > 65535 || pcm.empty() || chans < 1) {
        error = BASS_ERROR_ILLPARAM;
        return 0;
    }
    // Built before the lock, so the output waits only for the move into the table. From here the
    // caller's pcm has been taken, even when the table turns out to be full.
    Sample decoded;
    decoded.pcm = std::move(pcm);
    decoded.scale = scale;
    decoded.chans = chans;
    decoded.rate = rate;
    decoded.sampleFlags = sampleFlags;
    decoded.max = max;
    decoded.inUse = true;
    std::lock_guard<std::mutex> lock(mutex);
    int found = freeSlot(samples, [](const Sample& x) { return x.inUse; });
    if (found < 0) {
        error = BASS_ERROR_MEM;
        return 0;
    }
    size_t slot = static_cast<size_t>(found);
    // A freed slot has kept its generation; one step on, handles to its last sample no longer
    // match.
    decoded.gen = nextGen(samples[slot].gen);
    samples[slot] = std::move(decoded);
    error = BASS_OK;
    return makeHandle(TYPE_SAMPLE, samples[slot].gen, static_cast<int>(slot));
}

bool BassMixer::sampleInfo(HSAMPLE handle, BASS_SAMPLE* info) {
    std::lock_guard<std::mutex> lock(mutex);
    int slot = sampleSlot(handle);
    if (!info || slot < 0)
        return false;
    const Sample& s = samples[static_cast<size_t>(slot)];
    *info = BASS_SAMPLE{};
    info->freq = s.rate;
    info->volume = 1;
    info->pan = 0;
    info->flags = s.sampleFlags;
    // Two bytes per value, all channels counted: one second of stereo at 44100 Hz is 176400.
    info->length = static_cast<DWORD>(s.pcm.size() * 2);
    info->max = s.max;
    info->origres = 16;
    info->chans = static_cast<DWORD>(s.chans);
    return true;
}

HCHANNEL BassMixer::sampleGetChannel(HSAMPLE handle, bool onlyNew, int& error) {
    std::lock_guard<std::mutex> lock(mutex);
    int slot = sampleSlot(handle);
    if (slot < 0) {
        error = BASS_ERROR_HANDLE;
        return 0;
    }
    Sample& s = samples[static_cast<size_t>(slot)];
    int chosen = -1;
    // Until the sample owns max voices a call adds one, even when an earlier voice is idle.
    if (s.voices.size() < s.max) {
        chosen = allocVoice();
        if (chosen < 0) {
            error = BASS_ERROR_NOCHAN;
            return 0;
        }
        s.voices.push_back(chosen);
    } else {
        // Reuse a voice that is not playing, the one stopped longest ago first.
        std::uint64_t oldest = UINT64_MAX;
        // A paused voice still has playing set and is passed over here.
        for (int v : s.voices)
            if (!voices[static_cast<size_t>(v)].playing && voices[static_cast<size_t>(v)].startFrame < oldest) {
                oldest = voices[static_cast<size_t>(v)].startFrame;
                chosen = v;
            }
        // onlyNew rules out just this override; idle voices are reused either way.
        if (chosen < 0 && !onlyNew && (s.sampleFlags & BASS_SAMPLE_OVER_POS)) {
            // Every voice plays: override the one that has been playing longest.
            double longest = -1;
            for (int v : s.voices) {
                const Voice& cand = voices[static_cast<size_t>(v)];
                double played = static_cast<double>(mixedFrames - cand.startFrame);
                if (played > longest) {
                    longest = played;
                    chosen = v;
                }
            }
        }
        if (chosen < 0) {
            error = BASS_ERROR_NOCHAN;
            return 0;
        }
    }
    Voice& v = voices[static_cast<size_t>(chosen)];
    // Makes the voice's previous channel handle stale, so its holder cannot steer the new
    // playback.
    renew(v);
    v.inUse = true;
    v.sample = slot;
    v.freq = static_cast<float>(s.rate);
    v.startFrame = mixedFrames;
    error = BASS_OK;
    return makeHandle(TYPE_CHANNEL, v.gen, chosen);
}

bool BassMixer::sampleFree(HSAMPLE handle) {
    std::lock_guard<std::mutex> lock(mutex);
    int found = sampleSlot(handle);
    if (found < 0)
        return false;
    Sample& s = samples[static_cast<size_t>(found)];
    // Done under the same lock as the reset below, so that mix never meets a voice whose sample
    // has gone.
    for (int v : s.voices)
        renew(voices[static_cast<size_t>(v)]);
    // Without the old generation the slot would start over, and handles to freed samples could
    // match a new one.
    std::uint16_t keep = s.gen;
    s = Sample{};
    s.gen = keep;
    return true;
}

// ---------------------------------------------------------------- streams

HSTREAM BassMixer::streamCreate(const void* data, std::uint64_t length, DWORD streamFlags, int& error) {
    if (!data || length == 0) {
        error = BASS_ERROR_ILLPARAM;
        return 0;
    }
    auto s = std::make_shared<Stream>();
    // Opening now rejects a bad file at creation and provides the channel count and rate that
    // addStream reads.
    if (!s->decoder.open(data, static_cast<std::size_t>(length))) {
        error = BASS_ERROR_FILEFORM;
        return 0;
    }
    // Only the pointer is kept: the caller's memory must outlive the stream.
    s->data = data;
    s->length = static_cast<std::size_t>(length);
    return addStream(s, streamFlags, error);
}

HSTREAM BassMixer::streamCreateUser(const BASS_FILEPROCS& procs, void* user, DWORD streamFlags, int& error) {
    auto s = std::make_shared<Stream>();
    s->procs = procs;
    s->user = user;
    if (!s->openDecoder()) {
        error = BASS_ERROR_FILEFORM;
        return 0;
    }
    return addStream(s, streamFlags, error);
}

HSTREAM BassMixer::addStream(const std::shared_ptr<Stream>& s, DWORD streamFlags, int& error) {
    s->loop = (streamFlags & BASS_SAMPLE_LOOP) != 0;
    // Channel count and rate are taken while the decoder is open, because mixing and buffering
    // need them after it is closed.
    s->chans = s->decoder.channels();
    s->rate = static_cast<DWORD>(s->decoder.rate());
    s->decoder.close(); // until the stream is started
    HSTREAM handle;
    {
        std::lock_guard<std::mutex> lock(mutex);
        int found = freeSlot(streams, [](const StreamSlot& x) { return x.stream != nullptr; });
        if (found < 0) {
            error = BASS_ERROR_MEM;
            return 0;
        }
        size_t slot = static_cast<size_t>(found);
        int v = allocVoice();
        // The stream slot found above stays free: it counts as used only once it has a stream.
        if (v < 0) {
            error = BASS_ERROR_MEM;
            return 0;
        }
        Voice& voice = voices[static_cast<size_t>(v)];
        // renew also clears the claim made by allocVoice, hence inUse below.
        renew(voice);
        voice.inUse = true;
        voice.stream = s;
        voice.freq = static_cast<float>(s->rate);
        s->voice = v;
        streams[slot].gen = nextGen(streams[slot].gen);
        streams[slot].stream = s;
        streams[slot].voice = v;
        handle = makeHandle(TYPE_STREAM, streams[slot].gen, found);
    }
    error = BASS_OK;
    return handle;
}

bool BassMixer::streamFree(HSTREAM handle) {
    // Carries the stream out of the locked block, because release takes decodeMutex, which must
    // not be taken while the mixer mutex is held.
    std::shared_ptr<Stream> s;
    {
        std::lock_guard<std::mutex> lock(mutex);
        int found = streamSlot(handle);
        if (found < 0)
            return false;
        StreamSlot& slot = streams[static_cast<size_t>(found)];
        s = slot.stream;
        renew(voices[static_cast<size_t>(slot.voice)]);
        slot.stream.reset();
        slot.voice = -1;
    }
    // The decoder thread may hold its own reference; it sees the flag and stops.
    release(*s);
    return true;
}

// Taking decodeMutex waits for a read in progress on the other thread, and a later fill sees freed
// and leaves. The flag also keeps the close callback to one call.
void BassMixer::release(Stream& s) {
    std::lock_guard<std::mutex> decodeLock(s.decodeMutex);
    if (s.freed)
        return;
    s.freed = true;
    s.decoder.close();
    if (s.procs.close)
        s.procs.close(s.user);
}

void BassMixer::fill(const std::shared_ptr<Stream>& s, size_t aheadFrames) {
    std::lock_guard<std::mutex> decodeLock(s->decodeMutex);
    if (s->freed || !s->decoder.isOpen())
        return;
    std::vector<float> chunk; // made on the first decode: most calls find the stream full
    // At most 64 reads, or 262144 frames, per call. A looping file that yields no frames uses up
    // its passes on rewinds instead of spinning for ever.
    for (int guard = 0; guard < 64; ++guard) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            // front and the buffer size count values, so the difference is divided by the channels
            // to get frames.
            size_t buffered = (s->buffer.size() - s->front) / static_cast<size_t>(s->chans);
            if (s->ended || buffered >= aheadFrames)
                return;
        }
        if (chunk.empty())
            chunk.resize(static_cast<size_t>(DECODE_CHUNK_FRAMES) * static_cast<size_t>(s->chans));
        long n = s->decoder.read(chunk.data(), DECODE_CHUNK_FRAMES);
        // Looping happens here: the start of the file follows its end in the buffer, so mixVoice
        // sees one unbroken stream. A failed rewind ends the stream like a read error.
        if (n == 0 && s->loop) {
            if (!s->decoder.rewind())
                n = -1;
            else
                continue;
        }
        std::lock_guard<std::mutex> lock(mutex);
        if (n <= 0) {
            // No more frames will come; mixVoice plays out what is buffered and then stops the
            // voice.
            s->ended = true;
            return;
        }
        // What has been played makes room when the new frames would not fit
        // the room reserved at the start.
        size_t adding = static_cast<size_t>(n) * static_cast<size_t>(s->chans);
        // At 44100 Hz the decoder thread's lead is 33075 frames. A read starts below that and adds
        // at most 4096, which after the erase fits the 41267 frames restartStream reserved.
        if (s->front > 0 && s->buffer.size() + adding > s->buffer.capacity()) {
            s->buffer.erase(s->buffer.begin(), s->buffer.begin() + static_cast<long>(s->front));
            s->front = 0;
        }
        s->buffer.insert(s->buffer.end(), chunk.begin(), chunk.begin() + static_cast<long>(adding));
    }
}

void BassMixer::restartStream(const std::shared_ptr<Stream>& s) {
    {
        std::lock_guard<std::mutex> decodeLock(s->decodeMutex);
        if (s->freed)
            return;
        // The decoder is still open when the stream is restarted while playing, or before
        // closeIfStopped has reached it.
        bool opened = s->decoder.isOpen() ? s->decoder.rewind() : s->openDecoder();
        // Room for what the decoder keeps ahead and two decodes more, so that
        // the buffer never grows while it plays; made and let go outside the
        // mixer mutex, which the output waits on.
        std::vector<float> room;
        size_t frames = static_cast<size_t>(s->rate * STREAM_AHEAD_SECONDS) + 2 * DECODE_CHUNK_FRAMES;
        room.reserve(frames * static_cast<size_t>(s->chans));
        std::lock_guard<std::mutex> lock(mutex);
        s->buffer.swap(room);
        s->front = 0;
        // A file that cannot be opened again counts as ended, so the voice stops at its next mix.
        s->ended = !opened;
    }
    // A quarter of a second is enough to start on, 11025 frames or three full chunks at 44100 Hz;
    // the decoder thread adds the rest. fill locks decodeMutex itself, so the block above has to
    // end first.
    fill(s, static_cast<size_t>(s->rate * STREAM_AHEAD_SECONDS / 3));
}

void BassMixer::closeIfStopped(const std::shared_ptr<Stream>& s) {
    std::vector<float> played; // let go of after the mixer mutex
    std::lock_guard<std::mutex> decodeLock(s->decodeMutex);
    if (s->freed || !s->decoder.isOpen())
        return;
    {
        std::lock_guard<std::mutex> lock(mutex);
        const Voice& v = voices[static_cast<size_t>(s->voice)];
        // A paused voice counts as playing and keeps its decoder and buffer. Comparing the stream
        // covers a voice that has been given to another sound since.
        if (v.stream.get() == s.get() && v.playing)
            return;
        played.swap(s->buffer);
        s->front = 0;
        s->ended = false;
    }
    s->decoder.close();
}

// Copies the references so that callers can decode without the mutex; a stream freed meanwhile
// stays valid until they let go.
std::vector<std::shared_ptr<BassMixer::Stream>> BassMixer::liveStreams() {
    std::vector<std::shared_ptr<Stream>> live;
    std::lock_guard<std::mutex> lock(mutex);
    for (const StreamSlot& slot : streams)
        if (slot.stream)
            live.push_back(slot.stream);
    return live;
}

// Asks for at least a quarter of a second: 100 ms at 44100 Hz would be 4410 frames and is raised
// to 11025.
void BassMixer::update(DWORD milliseconds) {
    for (const auto& s : liveStreams())
        fill(s, std::max<size_t>(static_cast<size_t>(s->rate) * milliseconds / 1000,
                                 static_cast<size_t>(s->rate * STREAM_AHEAD_SECONDS / 3)));
}

void BassMixer::decoderLoop() {
    std::unique_lock<std::mutex> lock(wakeMutex);
    while (!quit) {
        // An early wake-up does no harm, it just brings the next round forward.
        wake.wait_for(lock, std::chrono::milliseconds(20));
        if (quit)
            break;
        // The destructor needs this mutex to set quit, so it is not held during a round.
        lock.unlock();
        for (const auto& s : liveStreams()) {
            closeIfStopped(s);
            fill(s, static_cast<size_t>(s->rate * STREAM_AHEAD_SECONDS));
        }
        lock.lock();
    }
}

// ---------------------------------------------------------------- channels

bool BassMixer::channelPlay(DWORD handle, bool restart) {
    std::shared_ptr<Stream> toRestart;
    {
        std::lock_guard<std::mutex> lock(mutex);
        Voice* v = voiceFor(handle);
        if (!v)
            return false;
        if (v->playing && !v->paused && !restart)
            return true;
        // A paused channel goes on from its position, unless restart is set; a stopped one starts
        // from the beginning.
        bool resume = v->playing && v->paused && !restart;
        v->paused = false;
        v->playing = true;
        if (!resume) {
            v->startFrame = mixedFrames;
            v->pos = 0;
            if (v->stream)
                toRestart = v->stream;
        }
    }
    // Left until the mixer mutex is free, since restartStream takes decodeMutex first.
    if (toRestart)
        restartStream(toRestart);
    return true;
}

bool BassMixer::channelStop(DWORD handle) {
    std::lock_guard<std::mutex> lock(mutex);
    Voice* v = voiceFor(handle);
    if (!v)
        return false;
    stopVoice(*v);
    return true;
}

bool BassMixer::channelPause(DWORD handle) {
    std::lock_guard<std::mutex> lock(mutex);
    Voice* v = voiceFor(handle);
    if (!v || !v->playing)
        return false;
    v->paused = true;
    return true;
}

DWORD BassMixer::channelIsActive(DWORD handle) {
    std::lock_guard<std::mutex> lock(mutex);
    Voice* v = voiceFor(handle);
    if (!v || !v->playing)
        return BASS_ACTIVE_STOPPED;
    // Tested before the stall, so a paused stream with an empty buffer reads as paused.
    if (v->paused || devicePaused)
        return BASS_ACTIVE_PAUSED;
    if (v->stream && v->stream->buffer.size() == v->stream->front && !v->stream->ended)
        return BASS_ACTIVE_STALLED;
    return BASS_ACTIVE_PLAYING;
}

// Any index but the first two gives the pan, so callers must pass a valid one.
float& BassMixer::attributeOf(Voice& v, int index) {
    return index == SLIDE_FREQ ? v.freq : index == SLIDE_VOL ? v.vol : v.pan;
}

// Frequency up to 100 MHz, volume 0..1, pan -1..1.
static float clampAttribute(int index, float value) {
    return index == SLIDE_FREQ  ? std::clamp(value, 0.0f, 100000000.0f)
           : index == SLIDE_VOL ? std::clamp(value, 0.0f, 1.0f)
                                : std::clamp(value, -1.0f, 1.0f);
}

// The caller holds the mutex. index is set only when the handle is known.
BassMixer::Voice* BassMixer::attributeTarget(DWORD handle, DWORD attrib, int& index, int& error) {
    Voice* v = voiceFor(handle);
    if (!v) {
        error = BASS_ERROR_HANDLE;
        return nullptr;
    }
    index = slideIndex(attrib);
    if (index < 0) {
        error = BASS_ERROR_ILLTYPE;
        return nullptr;
    }
    error = BASS_OK;
    return v;
}

bool BassMixer::setAttribute(DWORD handle, DWORD attrib, float value, int& error) {
    std::lock_guard<std::mutex> lock(mutex);
    int index;
    Voice* v = attributeTarget(handle, attrib, index, error);
    if (!v)
        return false;
    // A NaN would pass through std::clamp unchanged and reach the mixed output.
    if (!std::isfinite(value)) {
        error = BASS_ERROR_ILLPARAM;
        return false;
    }
    // A direct set ends a running slide, which would otherwise move the value on from here.
    v->slides[index].active = false;
    attributeOf(*v, index) = clampAttribute(index, value);
    return true;
}

bool BassMixer::getAttribute(DWORD handle, DWORD attrib, float* value, int& error) {
    std::lock_guard<std::mutex> lock(mutex);
    int index;
    Voice* v = attributeTarget(handle, attrib, index, error);
    if (!v)
        return false;
    if (!value) {
        error = BASS_ERROR_ILLPARAM;
        return false;
    }
    *value = attributeOf(*v, index);
    return true;
}

bool BassMixer::slideAttribute(DWORD handle, DWORD attrib, float value, DWORD milliseconds, int& error) {
    // Handled before the lock, because setAttribute and channelStop each take the mutex
    // themselves. A negative volume means silence and then a stop.
    if (milliseconds == 0) {
        if (attrib == BASS_ATTRIB_VOL && value < 0) {
            bool ok = setAttribute(handle, attrib, 0, error);
            if (ok)
                channelStop(handle);
            return ok;
        }
        return setAttribute(handle, attrib, value, error);
    }
    std::lock_guard<std::mutex> lock(mutex);
    int index;
    Voice* v = attributeTarget(handle, attrib, index, error);
    if (!v)
        return false;
    if (!std::isfinite(value)) {
        error = BASS_ERROR_ILLPARAM;
        return false;
    }
    Slide& s = v->slides[index];
    float current = attributeOf(*v, index);
    // The sign is noted before the clamp below turns a negative target into 0.
    s.stopAtEnd = index == SLIDE_VOL && value < 0;
    s.target = clampAttribute(index, value);
    double frames = static_cast<double>(milliseconds) * freq / 1000.0;
    // Change per output frame: volume 1 to 0 in 1000 ms at 44100 Hz is -1/44100. A slide to the
    // present value has step 0 and ends on its first frame.
    s.step = static_cast<float>((s.target - current) / std::max(1.0, frames));
    s.active = true;
    error = BASS_OK;
    return true;
}

// Slides advance only while the voice is mixed, so one set on a paused or stopped channel stays
// active until it plays.
bool BassMixer::isSliding(DWORD handle, DWORD attrib) {
    std::lock_guard<std::mutex> lock(mutex);
    Voice* v = voiceFor(handle);
    int index = slideIndex(attrib);
    return v && index >= 0 && v->slides[index].active;
}

// ---------------------------------------------------------------- mixing

void BassMixer::audioCallback(void* self, std::uint8_t* out, int bytes) {
    auto* mixer = static_cast<BassMixer*>(self);
    double began = threadCpuSeconds();
    // A stereo float frame is 8 bytes.
    int frames = bytes / static_cast<int>(2 * sizeof(float));
    mixer->mix(reinterpret_cast<float*>(out), frames);
    double spent = threadCpuSeconds() - began;
    double period = static_cast<double>(frames) / mixer->freq;
    // 1024 frames at 44100 Hz last 23.2 ms, so 1.16 ms of CPU time reads as 5 percent. The store
    // is atomic, as another thread reads the value.
    mixer->cpuPercent.store(static_cast<float>(period > 0 ? spent / period * 100.0 : 0.0));
}

void BassMixer::mix(float* out, int frames) {
    // Voices add to the buffer, so it has to start as silence, which is also what a paused output
    // plays.
    std::fill(out, out + static_cast<size_t>(frames) * 2, 0.0f);
    std::lock_guard<std::mutex> lock(mutex);
    if (!devicePaused) {
        for (Voice& v : voices)
            if (v.inUse && v.playing && !v.paused)
                mixVoice(v, out, frames);
    }
    mixedFrames += static_cast<std::uint64_t>(frames);
    // Limits the sum rather than each voice: two voices at 0.7 add up to 1.4 and come out as 1.
    for (int i = 0; i < frames * 2; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void BassMixer::mixVoice(Voice& v, float* out, int frames) {
    Stream* s = v.stream.get();
    if (!s) {
        const Sample& smp = samples[static_cast<size_t>(v.sample)];
        // Stored values are integers, so the gain also carries scale / 32768 to bring them back to
        // float level.
        mixFrames(v, smp.pcm.data(), smp.pcm.size() / static_cast<size_t>(smp.chans), smp.chans,
                  (smp.sampleFlags & BASS_SAMPLE_LOOP) != 0, false,
                  gvolSample / 10000.0f * (smp.scale / 32768.0f), out, frames);
        return;
    }
    size_t length = (s->buffer.size() - s->front) / static_cast<size_t>(s->chans);
    // loop is false because fill has already joined the repeats. more tells mixFrames to wait at
    // the end of the buffer while the decoder can still add to it.
    if (!mixFrames(v, s->buffer.data() + s->front, length, s->chans, false, !s->ended, gvolStream / 10000.0f,
                   out, frames))
        return;
    // Streams drop what they have played.
    size_t consumed = std::min(static_cast<size_t>(v.pos), length);
    s->front += consumed * static_cast<size_t>(s->chans);
    v.pos -= static_cast<double>(consumed);
    if (s->ended && s->front >= s->buffer.size()) {
        v.pos = 0;
        stopVoice(v);
    }
}

template <class T>
bool BassMixer::mixFrames(Voice& v, const T* pcm, size_t length, int chans, bool loop, bool more, float gain,
                          float* out, int frames) {
    // Without a slide the step and gains hold for the whole buffer and are worked out once.
    bool sliding = v.slides[0].active || v.slides[1].active || v.slides[2].active;
    // Source frames per output frame: 22050 Hz on a 44100 Hz output advances by 0.5.
    double step = v.freq / static_cast<double>(freq);
    float left = 0, right = 0;
    auto gains = [&] {
        // Linear balance: the centre keeps both sides at full level.
        float g = v.vol * gain;
        // A pan of -0.5 leaves the left side at full level and halves the right.
        left = g * std::min(1.0f, 1.0f - v.pan);
        right = g * std::min(1.0f, 1.0f + v.pan);
    };
    gains();
    double pos = v.pos;
    for (int i = 0; i < frames; ++i) {
        if (sliding) {
            for (int k = 0; k < 3; ++k) {
                Slide& sl = v.slides[k];
                if (!sl.active)
                    continue;
                float& value = attributeOf(v, k);
                value += sl.step;
                // The test follows the direction of the slide, and the exact target replaces
                // whatever the last step overshot.
                if ((sl.step >= 0 && value >= sl.target) || (sl.step < 0 && value <= sl.target)) {
                    value = sl.target;
                    sl.active = false;
                    if (sl.stopAtEnd) {
                        // The fade is over: the voice stops before this frame is mixed, and the
                        // frames already added stay in the output.
                        v.pos = pos;
                        stopVoice(v);
                        return false;
                    }
                }
            }
            sliding = v.slides[0].active || v.slides[1].active || v.slides[2].active;
            step = v.freq / static_cast<double>(freq);
            gains();
        }
        size_t i0 = static_cast<size_t>(pos);
        if (i0 + 1 >= length) {
            if (loop && length > 1) {
                // Wraps at length - 1, so frame i0 + 1 exists again: with 1001 frames, position
                // 1000.25 becomes 0.25.
                pos = std::fmod(pos, static_cast<double>(length - 1));
                i0 = static_cast<size_t>(pos);
            } else if (more) {
                break; // stalled: wait for the decoder
            } else if (i0 >= length || length == 0) {
                // Past the last frame. The last frame itself still plays, with i1 held at i0
                // because it has no neighbour.
                v.pos = pos;
                stopVoice(v);
                return false;
            }
        }
        float frac = static_cast<float>(pos - static_cast<double>(i0));
        size_t i1 = i0 + 1 < length ? i0 + 1 : i0;
        float l, r;
        if (chans == 1) {
            // Linear interpolation: a quarter of the way from 100 to 200 gives 125. For 16-bit
            // data the subtraction is done in int, so full-scale jumps do not overflow.
            l = r = static_cast<float>(pcm[i0]) + static_cast<float>(pcm[i1] - pcm[i0]) * frac;
        } else {
            l = static_cast<float>(pcm[i0 * 2]) + static_cast<float>(pcm[i1 * 2] - pcm[i0 * 2]) * frac;
            r = static_cast<float>(pcm[i0 * 2 + 1]) +
                static_cast<float>(pcm[i1 * 2 + 1] - pcm[i0 * 2 + 1]) * frac;
        }
        out[i * 2] += l * left;
        out[i * 2 + 1] += r * right;
        pos += step;
    }
    v.pos = pos;
    return true;
}
