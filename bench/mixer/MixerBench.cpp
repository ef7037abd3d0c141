// Mixing cost of 32 voices of Ogg samples with pitch and pan for 10 s of
// 44.1 kHz stereo, ours against SDL2_mixer with the same voices. Both run on
// SDL's disk driver writing to /dev/null with no pacing delay, so each mixes
// as fast as it can; the figure is process CPU time per second of audio.
// SDL2_mixer has no per-channel pitch, so its voices play at their own rate.
#include "platform/bass/BassMixer.h"
#include "support/OggTone.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <vector>

namespace {
constexpr int RATE = 44100;
constexpr int VOICES = 32;
constexpr double SECONDS = 10.0;

// Counts CPU time of every thread in the process, so mixing done on an audio thread is included,
// while the sleeps in the polling loops add next to nothing.
double processCpu() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

// Both sides get these same buffers. The second argument alternates 1, 2, 1, 2 and the fourth
// climbs from 220 to 220 + 37 * 31 = 1367, so no two voices are alike.
std::vector<std::vector<unsigned char>> makeSamples() {
    std::vector<std::vector<unsigned char>> out;
    for (int i = 0; i < VOICES; ++i)
        out.push_back(testsupport::oggTone(RATE, i % 2 + 1, 1.0, 220.0 + 37.0 * i, 0.03f));
    return out;
}

double ours(const std::vector<std::vector<unsigned char>>& oggs) {
    BassMixer mixer(-1, RATE, 0);
    int error = 0;
    if (!mixer.open(error)) {
        std::fprintf(stderr, "mixer did not open: %d\n", error);
        std::exit(1);
    }
    for (int i = 0; i < VOICES; ++i) {
        // Looping keeps all voices sounding until the count is reached; one that ran out would
        // make the mix cheaper.
        HSAMPLE s = mixer.sampleLoad(oggs[i].data(), static_cast<DWORD>(oggs[i].size()), 1, BASS_SAMPLE_LOOP, error);
        HCHANNEL ch = mixer.sampleGetChannel(s, false, error);
        // Runs from 0.75 * RATE = 33075 to about 1.477 * RATE = 65116. No voice lands on RATE
        // itself: voice 10 gets 0.984 of it and voice 11 gets 1.008.
        mixer.setAttribute(ch, BASS_ATTRIB_FREQ, RATE * (0.75f + 0.75f * i / VOICES), error);
        // Dividing by VOICES - 1 lets the last voice reach the far end: -1 + 62 / 31 = 1.
        mixer.setAttribute(ch, BASS_ATTRIB_PAN, -1.0f + 2.0f * i / (VOICES - 1), error);
        mixer.channelPlay(ch, false);
    }
    // Baseline taken after the voices are started, which leaves loading and setup out of the
    // figure.
    std::uint64_t from = mixer.framesMixed();
    double cpu0 = processCpu();
    while (mixer.framesMixed() - from < static_cast<std::uint64_t>(RATE * SECONDS))
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    double cpu = processCpu() - cpu0;
    // Read again because mixing runs on past the 441000 frames during a sleep; the CPU time is
    // divided by the audio really made.
    double audio = static_cast<double>(mixer.framesMixed() - from) / RATE;
    return cpu / audio;
}

std::uint64_t peerFrames = 0;
// A frame is two 16-bit samples, 4 bytes, matching the format given to Mix_OpenAudio: 4096 bytes
// are 1024 frames.
void countFrames(void*, Uint8*, int bytes) { peerFrames += static_cast<std::uint64_t>(bytes) / 4; }

double peer(const std::vector<std::vector<unsigned char>>& oggs) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || Mix_Init(MIX_INIT_OGG) == 0 ||
        Mix_OpenAudio(RATE, AUDIO_S16SYS, 2, 1024) != 0) {
        std::fprintf(stderr, "SDL2_mixer did not open: %s\n", SDL_GetError());
        std::exit(1);
    }
    Mix_AllocateChannels(VOICES);
    std::vector<Mix_Chunk*> chunks;
    for (int i = 0; i < VOICES; ++i) {
        Mix_Chunk* c = Mix_LoadWAV_RW(SDL_RWFromConstMem(oggs[i].data(), static_cast<int>(oggs[i].size())), 1);
        chunks.push_back(c);
        // Voice 0 gets left 255 and right 0, voice 15 gets 132 and 123, voice 31 gets 0 and 255.
        int right = 255 * i / (VOICES - 1);
        Mix_SetPanning(i, static_cast<Uint8>(255 - right), static_cast<Uint8>(right));
    }
    SDL_LockAudio();
    peerFrames = 0;
    Mix_SetPostMix(countFrames, nullptr);
    for (int i = 0; i < VOICES; ++i)
        Mix_PlayChannel(i, chunks[static_cast<size_t>(i)], -1);
    SDL_UnlockAudio();
    double cpu0 = processCpu();
    for (;;) {
        SDL_LockAudio();
        std::uint64_t frames = peerFrames;
        SDL_UnlockAudio();
        if (frames >= static_cast<std::uint64_t>(RATE * SECONDS))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    double cpu = processCpu() - cpu0;
    SDL_LockAudio();
    double audio = static_cast<double>(peerFrames) / RATE;
    SDL_UnlockAudio();
    // The CPU figure is already taken, so teardown is not charged to the peer.
    Mix_HaltChannel(-1);
    for (Mix_Chunk* c : chunks)
        Mix_FreeChunk(c);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return cpu / audio;
}
} // namespace

int main() {
    // Set before either side starts, as SDL reads these when audio is initialised and opened.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    auto oggs = makeSamples();
    // The sides run in turn because processCpu() cannot tell one mixer's threads from the other's.
    double o = ours(oggs);
    double p = peer(oggs);
    std::printf("BENCH mixer ours=%.5f peer=%.5f unit=cpu-s/s speedup=%.2f\n", o, p, p / o);
    return 0;
}
