#pragma once
// The software mixer behind the audio library interface: the voice table,
// samples, streams, the SDL output device and the stream decoder thread.
// One instance lives from BASS_Init to BASS_Free. Main-thread calls and the
// audio thread share the voice table under one mutex, held briefly and never
// across decoding; each stream has a decode mutex of its own, always taken
// before the mixer mutex.
#include "platform/bass/Bass.h"
#include "platform/bass/OggDecoder.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class BassMixer {
public:
    // Handle layout: type in bits 28..31, generation in 16..27, slot in 0..15.
    static constexpr DWORD TYPE_SAMPLE = 1;
    static constexpr DWORD TYPE_CHANNEL = 2;
    static constexpr DWORD TYPE_STREAM = 3;

    // Output rates the mixer opens; any other asks for 44100 Hz.
    static constexpr DWORD MIN_RATE = 1000;
    static constexpr DWORD MAX_RATE = 384000;

    BassMixer(int device, DWORD freq, DWORD flags);
    ~BassMixer();
    // Opens the output; false with the error code on failure.
    bool open(int& error);

    DWORD outputRate() const { return freq; }
    DWORD initFlags() const { return flags; }
    int deviceIndex() const { return device; }
    DWORD bufferMilliseconds() const;

    // The sample and stream global volumes (0..10000) the mix applies.
    void setGlobalVolume(DWORD option, DWORD value);
    bool pause();
    bool start();
    void update(DWORD milliseconds);
    float cpu() const { return cpuPercent.load(); }
    // Output frames mixed so far (the mixer benchmark reads it).
    std::uint64_t framesMixed() const;

    HSAMPLE sampleLoad(const void* data, DWORD length, DWORD max, DWORD sampleFlags, int& error);
    // Decodes a whole Ogg Vorbis file into 16-bit frames (each value times
    // scale / 32768); false when it is not one or holds no sound. Touches no
    // mixer state: any thread may call it.
    static bool decodeSample(const void* data, DWORD length, std::vector<std::int16_t>& pcm, float& scale,
                             int& chans, DWORD& rate);
    // A sample of decoded frames (moved in).
    HSAMPLE sampleAdd(std::vector<std::int16_t>&& pcm, float scale, int chans, DWORD rate, DWORD max,
                      DWORD sampleFlags, int& error);
    bool sampleInfo(HSAMPLE handle, BASS_SAMPLE* info);
    HCHANNEL sampleGetChannel(HSAMPLE handle, bool onlyNew, int& error);
    bool sampleFree(HSAMPLE handle);

    HSTREAM streamCreate(const void* data, std::uint64_t length, DWORD streamFlags, int& error);
    // A stream read through the caller's callbacks (see BASS_StreamCreateFileUser).
    HSTREAM streamCreateUser(const BASS_FILEPROCS& procs, void* user, DWORD streamFlags, int& error);
    bool streamFree(HSTREAM handle);

    bool channelPlay(DWORD handle, bool restart);
    bool channelStop(DWORD handle);
    bool channelPause(DWORD handle);
    DWORD channelIsActive(DWORD handle);
    bool setAttribute(DWORD handle, DWORD attrib, float value, int& error);
    bool getAttribute(DWORD handle, DWORD attrib, float* value, int& error);
    bool slideAttribute(DWORD handle, DWORD attrib, float value, DWORD milliseconds, int& error);
    bool isSliding(DWORD handle, DWORD attrib);

private:
    struct Slide {
        bool active = false;
        float target = 0;
        float step = 0; // change per output frame
        bool stopAtEnd = false;
    };
    struct Stream;
    struct Voice {
        std::uint16_t gen = 1;
        bool inUse = false;
        bool playing = false;
        bool paused = false;
        int sample = -1;                 // sample slot, or -1
        std::shared_ptr<Stream> stream;  // or the stream it plays
        double pos = 0;                  // source frames from the start (samples) or buffer front (streams)
        std::uint64_t startFrame = 0;    // output frame at which it started, to find the longest playing
        float freq = 0, vol = 1, pan = 0;
        Slide slides[3];                 // frequency, volume, pan
    };
    struct Sample {
        std::uint16_t gen = 1;
        bool inUse = false;
        // Interleaved, in 16 bits: within half a step of a 16-bit output, at
        // half the memory of floats, for every sound held all run.
        std::vector<std::int16_t> pcm;
        float scale = 1; // a value stands for value * scale / 32768
        int chans = 0;
        DWORD rate = 0;
        DWORD sampleFlags = 0;
        DWORD max = 1;
        std::vector<int> voices;
    };
    // A stream's decoder is open, and its buffer held, only from its start
    // until it is stopped (paused counts as playing): music not playing costs
    // only its file's bytes, and nothing when the file is read through
    // callbacks.
    struct Stream {
        std::mutex decodeMutex;      // guards decoder and the file's callbacks
        OggDecoder decoder;
        // The file, opened again at each start: in memory, or read through
        // the caller's callbacks when there are any.
        const void* data = nullptr;
        std::size_t length = 0;
        BASS_FILEPROCS procs{};
        void* user = nullptr;
        bool openDecoder() { return procs.read ? decoder.open(procs, user) : decoder.open(data, length); }
        int voice = -1;              // its voice slot, for the stream's life
        bool loop = false;
        bool freed = false;          // under decodeMutex
        // under the mixer mutex:
        std::vector<float> buffer;   // decoded frames not yet consumed (interleaved)
        size_t front = 0;            // first unconsumed float in buffer
        bool ended = false;          // the decoder reached the end and does not loop
        int chans = 0;
        DWORD rate = 0;
    };
    struct StreamSlot {
        std::uint16_t gen = 1;
        std::shared_ptr<Stream> stream;
        int voice = -1;
    };

    static void audioCallback(void* self, std::uint8_t* out, int bytes);
    void mix(float* out, int frames);
    void mixVoice(Voice& v, float* out, int frames);
    // Mixes length source frames of a voice into out at gain per unit value;
    // more says that frames may still come (a stream the decoder is behind
    // on). False when the voice stopped.
    template <class T>
    bool mixFrames(Voice& v, const T* pcm, size_t length, int chans, bool loop, bool more, float gain,
                   float* out, int frames);
    void decoderLoop();
    // Decodes until aheadFrames are buffered; takes the stream's decode mutex.
    void fill(const std::shared_ptr<Stream>& s, size_t aheadFrames);
    void restartStream(const std::shared_ptr<Stream>& s);
    // Gives a stream whose decoder opened its file a slot and a voice.
    HSTREAM addStream(const std::shared_ptr<Stream>& s, DWORD streamFlags, int& error);
    // Marks a stream freed and lets go of its decoder and file.
    static void release(Stream& s);
    // Closes the decoder and drops the buffer of a stream that has stopped.
    void closeIfStopped(const std::shared_ptr<Stream>& s);
    // The streams not yet freed (takes the mixer mutex).
    std::vector<std::shared_ptr<Stream>> liveStreams();

    static DWORD makeHandle(DWORD type, std::uint16_t gen, int slot);
    Voice* voiceFor(DWORD handle); // under the mixer mutex
    // The table slot a live sample or stream handle names, or -1 (under the mixer mutex).
    int sampleSlot(DWORD handle) const;
    int streamSlot(DWORD handle) const;
    int allocVoice();
    void stopVoice(Voice& v);
    // The voice and slide index an attribute call addresses (under the mixer
    // mutex); null with the error code when the handle or attribute is unknown.
    Voice* attributeTarget(DWORD handle, DWORD attrib, int& index, int& error);
    static float& attributeOf(Voice& v, int index);
    // Frees the voice for a new owner: every handle to it goes stale.
    void renew(Voice& v);

    int device;
    DWORD freq;
    DWORD flags;
    std::uint32_t sdlDevice = 0;
    int bufferFrames = 1024;

    mutable std::mutex mutex;
    std::vector<Voice> voices;
    std::vector<Sample> samples;
    std::vector<StreamSlot> streams;
    DWORD gvolSample = 10000, gvolStream = 10000; // the mixer plays no music
    std::uint64_t mixedFrames = 0;
    bool devicePaused = false;
    std::atomic<float> cpuPercent{0};

    std::thread decoderThread;
    std::mutex wakeMutex;
    std::condition_variable wake;
    bool quit = false;
};
