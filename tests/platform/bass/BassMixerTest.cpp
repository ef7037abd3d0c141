// The mixer through SDL's disk audio driver: what the program would have
// played lands in a raw file of float stereo frames that the tests read back.
#include "platform/bass/Bass.h"
#include "platform/bass/OggDecoder.h"
#include "support/DiskAudioOutput.h"
#include "support/OggTone.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace {

constexpr int RATE = 22050;

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

using testsupport::waitUntil;

struct Frames {
    std::vector<float> left, right;
};

class DiskAudio : public testing::Test {
protected:
    void SetUp() override {
        dir = testsupport::scratchFolder("bass");
        file = (dir / "out.raw").string();
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        ASSERT_TRUE(BASS_Init(-1, RATE, BASS_DEVICE_3D, nullptr, nullptr)) << BASS_ErrorGetCode();
    }
    void TearDown() override {
        BASS_Free();
        std::filesystem::remove_all(dir);
    }
    // Ends the output and reads everything that was written.
    Frames finish() {
        BASS_Free();
        Frames f;
        std::ifstream in(file, std::ios::binary);
        float pair[2];
        while (in.read(reinterpret_cast<char*>(pair), sizeof pair)) {
            f.left.push_back(pair[0]);
            f.right.push_back(pair[1]);
        }
        return f;
    }
    // Lets the mixer play on for that long of output.
    void playFor(double seconds) { ASSERT_TRUE(testsupport::playFor(file, RATE, seconds)); }
    std::filesystem::path dir;
    std::string file;
};

double peak(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
    double p = 0;
    for (size_t i = from; i < std::min(to, s.size()); ++i)
        p = std::max(p, static_cast<double>(std::fabs(s[i])));
    return p;
}

// Frequency from the rising zero crossings of the loud part of a signal.
double frequency(const std::vector<float>& s) {
    double limit = peak(s) * 0.5;
    size_t first = SIZE_MAX, last = 0;
    int crossings = 0;
    for (size_t i = 1; i < s.size(); ++i)
        if (s[i - 1] < 0 && s[i] >= 0 && peak(s, i > 200 ? i - 200 : 0, i + 200) > limit) {
            if (first == SIZE_MAX)
                first = i;
            last = i;
            ++crossings;
        }
    if (crossings < 3)
        return 0;
    return (crossings - 1) * static_cast<double>(RATE) / static_cast<double>(last - first);
}

size_t loudFrames(const std::vector<float>& s, float threshold = 0.05f) {
    size_t n = 0;
    for (float v : s)
        n += std::fabs(v) > threshold;
    return n;
}

struct Sample {
    std::vector<unsigned char> ogg;
    HSAMPLE handle = 0;
};

Sample loadTone(double seconds, double hz, DWORD max = 2, DWORD flags = BASS_SAMPLE_OVER_POS) {
    Sample s;
    s.ogg = testsupport::oggTone(RATE, 1, seconds, hz);
    s.handle = BASS_SampleLoad(TRUE, s.ogg.data(), 0, static_cast<DWORD>(s.ogg.size()), max, flags);
    return s;
}

TEST_F(DiskAudio, SilenceWhenNothingPlays) {
    playFor(0.3);
    Frames f = finish();
    ASSERT_GT(f.left.size(), static_cast<size_t>(RATE / 10));
    EXPECT_EQ(peak(f.left), 0.0);
    EXPECT_EQ(peak(f.right), 0.0);
}

TEST_F(DiskAudio, FrequencyAttributeResamples) {
    Sample s = loadTone(2.0, 441);
    ASSERT_NE(s.handle, 0u);
    BASS_SAMPLE info{};
    ASSERT_TRUE(BASS_SampleGetInfo(s.handle, &info));
    EXPECT_EQ(info.freq, static_cast<DWORD>(RATE));
    EXPECT_EQ(info.chans, 1u);
    HCHANNEL ch = BASS_SampleGetChannel(s.handle, FALSE);
    ASSERT_TRUE(BASS_ChannelSetAttribute(ch, BASS_ATTRIB_FREQ, 2.0f * RATE));
    ASSERT_TRUE(BASS_ChannelPlay(ch, FALSE));
    playFor(0.4);
    Frames f = finish();
    EXPECT_NEAR(frequency(f.left), 882.0, 15.0);
}

TEST_F(DiskAudio, PanMovesEnergyBetweenSides) {
    Sample s = loadTone(2.0, 441);
    HCHANNEL ch = BASS_SampleGetChannel(s.handle, FALSE);
    ASSERT_TRUE(BASS_ChannelSetAttribute(ch, BASS_ATTRIB_PAN, -1.0f));
    BASS_ChannelPlay(ch, FALSE);
    playFor(0.3);
    Frames f = finish();
    EXPECT_GT(peak(f.left), 0.3);
    EXPECT_EQ(peak(f.right), 0.0);
}

TEST_F(DiskAudio, SampleVolumeScalesSamplesButNotStreams) {
    BASS_SetConfig(BASS_CONFIG_GVOL_SAMPLE, 2500);
    Sample s = loadTone(2.0, 441);
    HCHANNEL ch = BASS_SampleGetChannel(s.handle, FALSE);
    BASS_ChannelSetAttribute(ch, BASS_ATTRIB_PAN, -1.0f);
    std::vector<unsigned char> music = testsupport::oggTone(RATE, 1, 2.0, 300);
    HSTREAM st = BASS_StreamCreateFile(TRUE, music.data(), 0, music.size(), 0);
    ASSERT_NE(st, 0u);
    BASS_ChannelSetAttribute(st, BASS_ATTRIB_PAN, 1.0f);
    BASS_ChannelPlay(ch, FALSE);
    BASS_ChannelPlay(st, TRUE);
    playFor(0.4);
    Frames f = finish();
    EXPECT_NEAR(peak(f.left), 0.125, 0.03);  // the sample at a quarter of its 0.5
    EXPECT_NEAR(peak(f.right), 0.5, 0.05);   // the stream untouched
    BASS_SetConfig(BASS_CONFIG_GVOL_SAMPLE, 10000);
}

TEST_F(DiskAudio, FadeToNothingEndsInSilenceAndStops) {
    std::vector<unsigned char> music = testsupport::oggTone(RATE, 1, 3.0, 300);
    HSTREAM st = BASS_StreamCreateFile(TRUE, music.data(), 0, music.size(), BASS_SAMPLE_LOOP);
    BASS_ChannelPlay(st, TRUE);
    playFor(0.15);
    ASSERT_TRUE(BASS_ChannelSlideAttribute(st, BASS_ATTRIB_VOL, -0.001f, 200));
    EXPECT_TRUE(BASS_ChannelIsSliding(st, BASS_ATTRIB_VOL));
    EXPECT_TRUE(waitUntil([&] { return BASS_ChannelIsActive(st) == BASS_ACTIVE_STOPPED; }));
    playFor(0.4); // the output now holds more than the half second checked below
    Frames f = finish();
    ASSERT_GT(f.left.size(), static_cast<size_t>(RATE / 2));
    EXPECT_GT(peak(f.left), 0.3);
    EXPECT_EQ(peak(f.left, f.left.size() - RATE / 10), 0.0);
}

TEST_F(DiskAudio, SettingAnAttributeCancelsItsSlide) {
    std::vector<unsigned char> music = testsupport::oggTone(RATE, 1, 3.0, 300);
    HSTREAM st = BASS_StreamCreateFile(TRUE, music.data(), 0, music.size(), BASS_SAMPLE_LOOP);
    BASS_ChannelPlay(st, TRUE);
    BASS_ChannelSlideAttribute(st, BASS_ATTRIB_VOL, -1.0f, 300);
    BASS_ChannelSetAttribute(st, BASS_ATTRIB_VOL, 1.0f);
    EXPECT_FALSE(BASS_ChannelIsSliding(st, BASS_ATTRIB_VOL));
    playFor(0.5);
    EXPECT_EQ(BASS_ChannelIsActive(st), BASS_ACTIVE_PLAYING);
}

TEST_F(DiskAudio, PauseHoldsTheStreamAndStartResumesIt) {
    // One second of tone: paused in the middle, it still plays one second in all.
    std::vector<unsigned char> music = testsupport::oggTone(RATE, 1, 1.0, 300);
    HSTREAM st = BASS_StreamCreateFile(TRUE, music.data(), 0, music.size(), 0);
    BASS_ChannelPlay(st, TRUE);
    playFor(0.4);
    BASS_Pause();
    EXPECT_EQ(BASS_ChannelIsActive(st), BASS_ACTIVE_PAUSED);
    sleepMs(500);
    BASS_Start();
    EXPECT_TRUE(waitUntil([&] { return BASS_ChannelIsActive(st) == BASS_ACTIVE_STOPPED; }));
    Frames f = finish();
    double seconds = static_cast<double>(loudFrames(f.left, 0.02f)) / RATE;
    // A sine sits below the threshold for a small share of each period.
    EXPECT_NEAR(seconds, 0.96, 0.08);
}

TEST_F(DiskAudio, ThirdPlaybackOfATwoVoiceSampleReplacesTheLongestPlaying) {
    Sample s = loadTone(3.0, 441, 2, BASS_SAMPLE_OVER_POS);
    HCHANNEL first = BASS_SampleGetChannel(s.handle, FALSE);
    BASS_ChannelPlay(first, FALSE);
    playFor(0.1);
    HCHANNEL second = BASS_SampleGetChannel(s.handle, FALSE);
    BASS_ChannelPlay(second, FALSE);
    playFor(0.05);
    HCHANNEL third = BASS_SampleGetChannel(s.handle, FALSE);
    ASSERT_NE(third, 0u);
    BASS_ChannelPlay(third, FALSE);
    // The first handle is stale now: it reports nothing and reaches no voice.
    EXPECT_EQ(BASS_ChannelIsActive(first), BASS_ACTIVE_STOPPED);
    EXPECT_FALSE(BASS_ChannelStop(first));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
    EXPECT_EQ(BASS_ChannelIsActive(second), BASS_ACTIVE_PLAYING);
    EXPECT_EQ(BASS_ChannelIsActive(third), BASS_ACTIVE_PLAYING);
}

TEST_F(DiskAudio, WithoutOverrideAFullSampleGivesNoChannel) {
    Sample s = loadTone(3.0, 441, 1, 0);
    HCHANNEL first = BASS_SampleGetChannel(s.handle, FALSE);
    BASS_ChannelPlay(first, FALSE);
    EXPECT_EQ(BASS_SampleGetChannel(s.handle, FALSE), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOCHAN);
}

TEST_F(DiskAudio, BadHandlesAndDataFailQuietly) {
    EXPECT_FALSE(BASS_ChannelPlay(0, FALSE));
    EXPECT_FALSE(BASS_ChannelSetAttribute(0x20001234, BASS_ATTRIB_VOL, 1));
    EXPECT_EQ(BASS_ChannelIsActive(0), BASS_ACTIVE_STOPPED);
    const char junk[] = "not an ogg file at all";
    EXPECT_EQ(BASS_SampleLoad(TRUE, junk, 0, sizeof junk, 2, 0), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEFORM);
    EXPECT_EQ(BASS_StreamCreateFile(TRUE, junk, 0, sizeof junk, 0), 0u);
    HSTREAM st = BASS_StreamCreateFile(TRUE, junk, 0, 0, 0);
    EXPECT_EQ(st, 0u);
}

TEST_F(DiskAudio, FreedStreamHandleIsStale) {
    std::vector<unsigned char> music = testsupport::oggTone(RATE, 2, 1.0, 300);
    HSTREAM st = BASS_StreamCreateFile(TRUE, music.data(), 0, music.size(), 0);
    ASSERT_NE(st, 0u);
    ASSERT_TRUE(BASS_StreamFree(st));
    EXPECT_FALSE(BASS_ChannelPlay(st, TRUE));
    HSTREAM again = BASS_StreamCreateFile(TRUE, music.data(), 0, music.size(), 0);
    EXPECT_NE(again, st);
    EXPECT_FALSE(BASS_StreamFree(st));
    EXPECT_TRUE(BASS_StreamFree(again));
}

// Samples are held in 16 bits. Played at their own rate (no interpolation),
// every output value is the file's decoded value to within half a 16-bit
// step; a file that decodes past full scale takes coarser steps instead of
// being clipped.
TEST_F(DiskAudio, SamplesPlayTheirDecodedValuesToWithinHalfASixteenBitStep) {
    const struct {
        int channels;
        float amplitude;
    } cases[] = {{1, 0.5f}, {2, 0.5f}, {1, 1.5f}};
    BASS_SetConfig(BASS_CONFIG_GVOL_SAMPLE, 5000); // the loud one stays below the output's limit
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels at " << c.amplitude);
        // A cosine: the first frame is loud, which finds the start in the output.
        std::vector<unsigned char> ogg =
            testsupport::encodeOgg(RATE, c.channels, RATE / 4, [&](int i, int channel) {
                return c.amplitude * static_cast<float>(std::cos(2.0 * M_PI * (441 + 200 * channel) * i / RATE));
            });
        OggDecoder decoder;
        std::vector<float> decoded;
        ASSERT_TRUE(decoder.open(ogg.data(), ogg.size()) && decoder.decodeAll(decoded));
        float loudest = static_cast<float>(peak(decoded));
        HSAMPLE s = BASS_SampleLoad(TRUE, ogg.data(), 0, static_cast<DWORD>(ogg.size()), 1, 0);
        ASSERT_NE(s, 0u);
        HCHANNEL ch = BASS_SampleGetChannel(s, FALSE);
        BASS_ChannelPlay(ch, FALSE);
        ASSERT_TRUE(waitUntil([&] { return BASS_ChannelIsActive(ch) == BASS_ACTIVE_STOPPED; }));
        playFor(0.05);
        Frames f = finish();
        ASSERT_TRUE(BASS_Init(-1, RATE, BASS_DEVICE_3D, nullptr, nullptr)); // for the next case and TearDown

        size_t start = 0;
        while (start < f.left.size() && f.left[start] == 0)
            ++start;
        size_t frames = decoded.size() / static_cast<size_t>(c.channels);
        ASSERT_GE(f.left.size(), start + frames);
        const double step = std::max(1.0f, loudest * 32768.0f / 32767.0f) / 32768.0;
        const double allowed = 0.5 * (0.5 * step) + 1e-6; // half a step at half volume
        double worst = 0;
        for (size_t i = 0; i < frames; ++i) {
            size_t right = c.channels == 2 ? i * 2 + 1 : i;
            worst = std::max({worst, std::fabs(f.left[start + i] - 0.5 * decoded[i * c.channels]),
                              std::fabs(f.right[start + i] - 0.5 * decoded[right])});
        }
        EXPECT_LE(worst, allowed);
        EXPECT_NEAR(peak(f.left), 0.5 * loudest, allowed);
    }
    BASS_SetConfig(BASS_CONFIG_GVOL_SAMPLE, 10000);
}

// A file read through callbacks, counting what the mixer does with them.
struct CallbackFile {
    const std::vector<unsigned char>* bytes = nullptr;
    std::size_t position = 0;
    int closes = 0;
    std::size_t largestRead = 0;

    static const BASS_FILEPROCS procs;
    static CallbackFile& of(void* user) { return *static_cast<CallbackFile*>(user); }
};
const BASS_FILEPROCS CallbackFile::procs = {
    [](void* user) { ++of(user).closes; },
    [](void* user) -> std::uint64_t { return of(user).bytes->size(); },
    [](void* buffer, DWORD length, void* user) -> DWORD {
        CallbackFile& f = of(user);
        std::size_t n = std::min<std::size_t>(length, f.bytes->size() - f.position);
        std::memcpy(buffer, f.bytes->data() + f.position, n);
        f.position += n;
        f.largestRead = std::max(f.largestRead, n);
        return static_cast<DWORD>(n);
    },
    [](std::uint64_t offset, void* user) -> BOOL {
        CallbackFile& f = of(user);
        if (offset > f.bytes->size())
            return FALSE;
        f.position = static_cast<std::size_t>(offset);
        return TRUE;
    },
};

// The same file as a stream from memory, panned left, and through callbacks,
// panned right, started in the same mix: both sides hold the same values.
// The tone is short enough to be decoded whole when it starts, so neither
// side can wait for its decoder.
TEST_F(DiskAudio, AStreamReadThroughCallbacksPlaysWhatTheSameFileInMemoryPlays) {
    std::vector<unsigned char> music = testsupport::oggTone(RATE, 1, 0.2, 440);
    CallbackFile file{&music};
    HSTREAM fromMemory = BASS_StreamCreateFile(TRUE, music.data(), 0, music.size(), 0);
    HSTREAM throughCallbacks = BASS_StreamCreateFileUser(STREAMFILE_NOBUFFER, 0, &CallbackFile::procs, &file);
    ASSERT_NE(fromMemory, 0u);
    ASSERT_NE(throughCallbacks, 0u);
    BASS_ChannelSetAttribute(fromMemory, BASS_ATTRIB_PAN, -1);
    BASS_ChannelSetAttribute(throughCallbacks, BASS_ATTRIB_PAN, 1);
    BASS_Pause();
    BASS_ChannelPlay(fromMemory, TRUE);
    BASS_ChannelPlay(throughCallbacks, TRUE);
    BASS_Start();
    ASSERT_TRUE(waitUntil([&] {
        return BASS_ChannelIsActive(fromMemory) == BASS_ACTIVE_STOPPED &&
               BASS_ChannelIsActive(throughCallbacks) == BASS_ACTIVE_STOPPED;
    }));
    Frames f = finish();
    ASSERT_TRUE(BASS_Init(-1, RATE, BASS_DEVICE_3D, nullptr, nullptr));
    EXPECT_NEAR(static_cast<double>(loudFrames(f.left, 0.02f)) / RATE, 0.2 * 0.96, 0.03);
    EXPECT_EQ(f.left, f.right);
}

// The callbacks' close comes once, when the stream is freed or the mixer
// with it, and never for a file that made no stream.
TEST_F(DiskAudio, ACallbackFileIsClosedOnceWhenItsStreamGoes) {
    std::vector<unsigned char> music = testsupport::oggTone(RATE, 2, 0.5, 300);
    std::vector<unsigned char> damaged(music.begin(), music.begin() + 30);
    CallbackFile freed{&music}, leftToTheMixer{&music}, refused{&damaged};
    HSTREAM st = BASS_StreamCreateFileUser(STREAMFILE_NOBUFFER, BASS_SAMPLE_LOOP, &CallbackFile::procs, &freed);
    ASSERT_NE(st, 0u);
    BASS_ChannelPlay(st, TRUE);
    playFor(0.1);
    EXPECT_EQ(freed.closes, 0);
    EXPECT_TRUE(BASS_StreamFree(st));
    EXPECT_FALSE(BASS_StreamFree(st));
    EXPECT_EQ(freed.closes, 1);

    EXPECT_EQ(BASS_StreamCreateFileUser(STREAMFILE_NOBUFFER, 0, &CallbackFile::procs, &refused), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEFORM);
    EXPECT_EQ(refused.closes, 0);
    BASS_FILEPROCS incomplete = CallbackFile::procs;
    incomplete.seek = nullptr;
    EXPECT_EQ(BASS_StreamCreateFileUser(STREAMFILE_NOBUFFER, 0, &incomplete, &refused), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLPARAM);

    ASSERT_NE(BASS_StreamCreateFileUser(STREAMFILE_NOBUFFER, 0, &CallbackFile::procs, &leftToTheMixer), 0u);
    BASS_Free();
    EXPECT_EQ(leftToTheMixer.closes, 1);
    ASSERT_TRUE(BASS_Init(-1, RATE, BASS_DEVICE_3D, nullptr, nullptr));
}

// Through callbacks the decoder gives the frames it gives from memory, again
// after a rewind (each pass of a loop), while asking for a piece at a time.
TEST(OggDecoderSources, CallbacksDecodeWhatMemoryDecodesAcrossARewind) {
    std::vector<unsigned char> music = testsupport::oggTone(RATE, 2, 4.0, 300);
    OggDecoder fromMemory;
    std::vector<float> expected;
    ASSERT_TRUE(fromMemory.open(music.data(), music.size()) && fromMemory.decodeAll(expected));
    CallbackFile file{&music};
    OggDecoder throughCallbacks;
    ASSERT_TRUE(throughCallbacks.open(CallbackFile::procs, &file));
    EXPECT_EQ(throughCallbacks.channels(), 2);
    EXPECT_EQ(throughCallbacks.rate(), RATE);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        std::vector<float> got;
        ASSERT_TRUE(throughCallbacks.decodeAll(got));
        EXPECT_EQ(got, expected);
        ASSERT_TRUE(throughCallbacks.rewind());
    }
    EXPECT_LT(file.largestRead, music.size() / 2);
    EXPECT_EQ(file.closes, 0); // the caller's file
}

// A stream's decoder is let go of while the stream is stopped and opened
// again when it starts, from the beginning; a paused stream keeps its place.
TEST_F(DiskAudio, AStreamStoppedAndPlayedAgainStartsOverWhileAPausedOneResumes) {
    const struct {
        const char* what;
        bool stop;
        double loudSeconds; // a sine sits below the threshold for a small share of each period
    } cases[] = {{"stopped", true, 0.3 * 0.96 + 0.96}, {"paused", false, 0.96}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> music = testsupport::oggTone(RATE, 2, 1.0, 300);
        HSTREAM st = BASS_StreamCreateFile(TRUE, music.data(), 0, music.size(), 0);
        ASSERT_NE(st, 0u);
        BASS_ChannelPlay(st, TRUE);
        playFor(0.3);
        if (c.stop)
            BASS_ChannelStop(st);
        else
            BASS_ChannelPause(st);
        sleepMs(200); // the decoder thread looks at every stream several times
        EXPECT_EQ(BASS_ChannelIsActive(st), c.stop ? BASS_ACTIVE_STOPPED : BASS_ACTIVE_PAUSED);
        BASS_ChannelPlay(st, FALSE);
        ASSERT_TRUE(waitUntil([&] { return BASS_ChannelIsActive(st) == BASS_ACTIVE_STOPPED; }));
        Frames f = finish();
        ASSERT_TRUE(BASS_Init(-1, RATE, BASS_DEVICE_3D, nullptr, nullptr));
        EXPECT_NEAR(static_cast<double>(loudFrames(f.left, 0.02f)) / RATE, c.loudSeconds, 0.08);
        EXPECT_NEAR(static_cast<double>(loudFrames(f.right, 0.02f)) / RATE, c.loudSeconds, 0.08);
    }
}

TEST(AudioDevices, NoUsableDriverLeavesOnlyTheNoSoundDevice) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_FALSE(BASS_Init(-1, RATE, 0, nullptr, nullptr));
    BASS_DEVICEINFO info{};
    ASSERT_TRUE(BASS_GetDeviceInfo(0, &info));
    EXPECT_FALSE(BASS_GetDeviceInfo(1, &info));
    ASSERT_TRUE(BASS_Init(0, RATE, 0, nullptr, nullptr));
    EXPECT_FALSE(BASS_Init(0, RATE, 0, nullptr, nullptr));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ALREADY);
    EXPECT_TRUE(BASS_Free());
}

// The links of a chained file may differ in channel count, but the decode
// buffers are laid out for the first link's: such a file is refused as a
// sample, and as a stream it plays its first link and ends.
TEST_F(DiskAudio, AChainThatChangesItsChannelCountIsNotReadPastItsBuffers) {
    std::vector<unsigned char> chain = testsupport::oggTone(RATE, 2, 0.2, 441);
    std::vector<unsigned char> mono = testsupport::oggTone(RATE, 1, 0.2, 441, 0.5f, 2);
    chain.insert(chain.end(), mono.begin(), mono.end());
    EXPECT_EQ(BASS_SampleLoad(TRUE, chain.data(), 0, static_cast<DWORD>(chain.size()), 2, 0), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEFORM);
    HSTREAM st = BASS_StreamCreateFile(TRUE, chain.data(), 0, chain.size(), 0);
    ASSERT_NE(st, 0u);
    BASS_ChannelPlay(st, FALSE);
    EXPECT_TRUE(waitUntil([&] { return BASS_ChannelIsActive(st) == BASS_ACTIVE_STOPPED; }));
}

} // namespace

// The rate comes from the user's configuration: one no output takes (a
// negative int arrives as a huge DWORD) opens the output at 44100 Hz at once
// instead of sizing a buffer for it, and a rate outputs take is kept.
TEST(AudioRates, ARateNoOutputTakesOpensAt44100AndOthersAreKept) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::pair<DWORD, DWORD> cases[] = {
        {0, 44100},          {999, 44100},         {static_cast<DWORD>(-22050), 44100},
        {2147483647, 44100}, {0xffffffffu, 44100}, {384001, 44100},
        {8000, 8000},        {11025, 11025},       {192000, 192000},
    };
    for (const auto& [asked, opened] : cases) {
        ASSERT_TRUE(BASS_Init(-1, asked, 0, nullptr, nullptr)) << asked;
        BASS_INFO info{};
        ASSERT_TRUE(BASS_GetInfo(&info));
        EXPECT_EQ(info.freq, opened) << asked;
        EXPECT_TRUE(BASS_Free());
    }
}
