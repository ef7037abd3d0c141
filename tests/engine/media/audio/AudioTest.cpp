// The audio service, sounds, channels and music streams on an engine with
// only the services they need, playing generated Ogg files through SDL's disk
// driver (or no driver at all).
#include "engine/core/config/MemoryIniFile.h"
#include "engine/core/engine/Qel.h"
#include "engine/core/engine/TimeKeeper.h"
#include "engine/core/storage/FileManager.h"
#include "engine/core/storage/Logger.h"
#include "engine/media/audio/QelAudio.h"
#include "engine/media/audio/Sound.h"
#include "engine/media/audio/SoundChannel.h"
#include "engine/media/audio/SoundStream.h"
#include "frontend/global/FrontEndPaths.h"
#include "support/DiskAudioOutput.h"
#include "support/EngineLog.h"
#include "support/OggTone.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {


// Gives the engine a clock, a file manager and a configuration held in the scratch folder. Audio
// and the logger are left to the tests, which often have to prepare settings first. Sounds,
// channels and streams are locals of a test body, so they are gone before TearDown deletes the
// engine.
class AudioEngine : public testing::Test {
protected:
    void SetUp() override {
        dir = testsupport::scratchFolder("audio");
        // Set before any QelAudio exists, because SDL looks at these variables when its audio
        // starts.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", (dir / "out.raw").c_str(), 1);
        engine = new Qel(QelWithoutServices{}, frontEndApplication());
        engine->pTimeKeeper = new TimeKeeper();
        engine->pFileManager = new FileManager(false, false);
        engine->pConfig = new MemoryIniFile((dir / "test.cfg").string());
    }
    void TearDown() override {
        delete engine; // its shutdown destroys the services the test made
        qel = nullptr;
        fs::remove_all(dir);
    }
    std::string writeTone(const std::string& name, double seconds, double hz, int rate = 22050) {
        auto bytes = testsupport::oggTone(rate, 1, seconds, hz);
        std::string path = (dir / name).string();
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a caller opens the path.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    // Kept out of SetUp because the constructor reads the configuration and opens the device: mute
    // settings, another driver or a logger must be in place before this call.
    void startAudio() { engine->pQelAudio = new QelAudio(); }

    fs::path dir;
    Qel* engine = nullptr;
};

float attribute(DWORD handle, DWORD attrib) {
    // No volume or frequency check expects -1, so a failed query shows up as a mismatch.
    float v = -1;
    BASS_ChannelGetAttribute(handle, attrib, &v);
    return v;
}

TEST_F(AudioEngine, ConfigurationKeysAreWrittenWithTheirDefaults) {
    startAudio();
    EXPECT_FALSE(engine->pQelAudio->bMute);
    EXPECT_EQ(engine->pQelAudio->frequency, 22050);
    EXPECT_EQ(engine->pConfig->getString("QelAudio", "bMute"), "No");
    EXPECT_EQ(engine->pConfig->getInt("QelAudio", "channels"), 32);
    // Changed on the object only; deleting the service is what writes it back to the
    // configuration.
    engine->pQelAudio->frequency = 44100;
    delete engine->pQelAudio;
    // Cleared because deleting the engine destroys the services it still points to, and this one
    // is already gone.
    engine->pQelAudio = nullptr;
    EXPECT_EQ(engine->pConfig->getInt("QelAudio", "frequency"), 44100);
}

TEST_F(AudioEngine, MutedRunLoadsNoSoundButReadsMusic) {
    engine->pConfig->setBool("QelAudio", "bMute", true);
    startAudio();
    EXPECT_TRUE(engine->pQelAudio->bMute);
    // The file does not exist. A muted run must not try to open it, or this constructor would
    // fail.
    Sound sound((dir / "never-read.ogg").string(), false, 2);
    EXPECT_EQ(sound.pSample, 0u);
    sound.play(); // silent, and no failure
    SoundStream music(writeTone("music.ogg", 0.5, 300), true);
    // Music is treated differently from sounds: the file is opened and has a size even when muted,
    // but no stream is made for it. That is why a missing music file is still fatal below.
    EXPECT_GT(music.f.size, 0);
    EXPECT_EQ(music.pStream, 0u);
    EXPECT_DEATH(SoundStream((dir / "missing.ogg").string(), true), "missing.ogg");
}

// The box shows the audio library's error name; the log line before it names
// the file and says what is wrong with it.
TEST_F(AudioEngine, DamagedOggDataIsLoggedWithTheFilesNameBeforeTheFatalBox) {
    fs::path previous = fs::current_path();
    fs::current_path(dir); // the log lies in <U3_APP_DATA_PATH>/2.90
    setenv("U3_APP_DATA_PATH", dir.c_str(), 1);
    // Created after the path variable is set and before audio starts, so the service and the
    // sounds find a logger.
    engine->pLogger = new Logger();
    startAudio();
    const std::string damaged = (dir / "damaged.ogg").string();
    // Starts with the marker of a real Ogg page, so looking at the first four bytes is not enough
    // to reject it.
    std::ofstream(damaged, std::ios::binary) << "OggS but nothing after it";
    // The statement runs in a child process, which dies in place of the test. What the child logs
    // can be seen here only through the log file, which works because lines are written out at
    // once.
    EXPECT_DEATH(Sound(damaged, false, 1), "BASS_ERROR_FILEFORM");
    EXPECT_DEATH(SoundStream(damaged, false), "BASS_ERROR_FILEFORM");
    std::vector<std::string> lines = testsupport::readLog(engine->pLogger->logPath);
    const std::string why = "': it is damaged or not Ogg Vorbis data.";
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Sound::Sound(): Could not load the sound '" + damaged + why),
              lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "SoundStream::SoundStream(): Could not load the music '" + damaged + why),
              lines.end());
    // Leaves the scratch folder before TearDown removes it.
    fs::current_path(previous);
    unsetenv("U3_APP_DATA_PATH");
}

TEST_F(AudioEngine, NoUsableDeviceRunsMutedWithoutChangingTheConfiguration) {
    // Replaces the disk driver chosen in SetUp, and must come before startAudio.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    fs::path previous = fs::current_path();
    fs::current_path(dir); // the log lies in <U3_APP_DATA_PATH>/2.90
    setenv("U3_APP_DATA_PATH", dir.c_str(), 1);
    engine->pLogger = new Logger();
    startAudio();
    EXPECT_TRUE(engine->pQelAudio->bMute);
    // Only the running service is muted. The stored setting stays off, so a later run tries the
    // device again.
    EXPECT_FALSE(engine->pConfig->getBool("QelAudio", "bMute"));
    // The game goes on: sounds and music are made and played silently.
    Sound sound((dir / "never-read.ogg").string(), false, 2);
    sound.play();
    SoundStream music(writeTone("music.ogg", 0.5, 300), true);
    engine->pQelAudio->playMusic(&music);
    delete engine->pLogger;
    // Cleared so that the engine does not delete the logger a second time in TearDown.
    engine->pLogger = nullptr;
    fs::current_path(previous);
    // The log says why.
    std::ifstream in(dir / "2.90" / "Tovmira.log");
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("QelAudio::QelAudio(): ... failed with '"), std::string::npos) << log;
    EXPECT_NE(log.find("QelAudio::QelAudio(): Attempting to initialize device 0 (mute)..."), std::string::npos);
    unsetenv("U3_APP_DATA_PATH");
}

// What the engine plays lands in the disk driver's file: a sound played at
// twice its rate sounds an octave up.
TEST_F(AudioEngine, SoundAtRatioTwoPlaysTwiceTheFrequency) {
    startAudio();
    Sound sound(writeTone("tone.ogg", 2.0, 441), false, 2);
    SoundChannel channel(&sound);
    // Twice the sound's own 22050 Hz, so the 441 Hz tone should come out at 882 Hz.
    channel.setFrequency(2.0f, 0);
    channel.play();
    ASSERT_TRUE(testsupport::playFor((dir / "out.raw").string(), 22050, 0.4));
    delete engine->pQelAudio; // closes the device and its file
    engine->pQelAudio = nullptr;
    std::ifstream in(dir / "out.raw", std::ios::binary);
    std::vector<float> left;
    float pair[2];
    // The output is read as frames of two floats, of which the first is kept. An incomplete frame
    // at the end stops the loop and is dropped.
    while (in.read(reinterpret_cast<char*>(pair), sizeof pair))
        left.push_back(pair[0]);
    ASSERT_GT(left.size(), 2000u);
    // Rising zero crossings over the loud part, at the 22050 Hz output rate.
    size_t first = 0, last = 0;
    int crossings = 0;
    for (size_t i = 1; i < left.size(); ++i)
        if (left[i - 1] < 0 && left[i] >= 0) {
            // Only the positions of the first and last crossing matter, so silence before or after
            // the tone does not disturb the result.
            if (crossings == 0)
                first = i;
            last = i;
            ++crossings;
        }
    // Also guarantees that last is greater than first, so the division below is not by zero.
    ASSERT_GT(crossings, 10);
    // N crossings enclose N - 1 periods. At 882 Hz a period is 25 frames, so 11 crossings span 250
    // frames and give 10 * 22050 / 250 = 882.
    double hz = (crossings - 1) * 22050.0 / static_cast<double>(last - first);
    // The tolerance covers crossings rounded to whole frames and is far too small to accept the
    // unshifted 441 Hz.
    EXPECT_NEAR(hz, 882.0, 15.0);
}

TEST_F(AudioEngine, FrequencyValuesAreRatiosUpToOneHundred) {
    startAudio();
    Sound sound(writeTone("tone.ogg", 1.0, 441), false, 2);
    ASSERT_NE(sound.pSample, 0u);
    ASSERT_EQ(sound.info.freq, 22050u);
    SoundChannel channel(&sound);
    // Up to and including 100 the value multiplies the sound's rate, so 100 gives 2,205,000 Hz.
    // From there on it is a rate in Hz, so 101 gives 101. A negative value is held to 0.
    const struct {
        float value;
        float hz;
    } cases[] = {{1.0f, 22050}, {0.5f, 11025}, {100, 2205000}, {101, 101}, {-2, 0}};
    for (const auto& c : cases) {
        // The ratio applies to the sound's own rate and not to the channel's current one: 100 set
        // after 0.5 still gives 2,205,000.
        channel.setFrequency(c.value, 0);
        EXPECT_FLOAT_EQ(attribute(channel.channel, BASS_ATTRIB_FREQ), c.hz) << c.value;
    }
    channel.setPan(3, 0);
    EXPECT_FLOAT_EQ(attribute(channel.channel, BASS_ATTRIB_PAN), 1.0f);
    channel.setPan(-3, 0);
    EXPECT_FLOAT_EQ(attribute(channel.channel, BASS_ATTRIB_PAN), -1.0f);
}

TEST_F(AudioEngine, ReplayIntervalSuppressesATooEarlyStart) {
    startAudio();
    Sound sound(writeTone("tone.ogg", 2.0, 441), false, 2);
    SoundChannel first(&sound);
    first.play();
    EXPECT_EQ(BASS_ChannelIsActive(first.channel), BASS_ACTIVE_PLAYING);
    // The interval is the sound's, whichever channel starts it.
    sound.minReplayInterval = 10.0;
    SoundChannel second(&sound);
    second.play();
    // Only moments have passed since the first channel started, far less than the 10 seconds, so
    // the start is refused without an error.
    EXPECT_EQ(BASS_ChannelIsActive(second.channel), BASS_ACTIVE_STOPPED);
    sound.minReplayInterval = 0;
    // The same channel can start once the interval is 0, so the earlier refusal left nothing
    // behind on it.
    second.play();
    EXPECT_EQ(BASS_ChannelIsActive(second.channel), BASS_ACTIVE_PLAYING);
}

TEST_F(AudioEngine, StreamVolumeFadesAndClamps) {
    startAudio();
    SoundStream music(writeTone("music.ogg", 3.0, 300), true);
    music.play();
    music.setVolume(1.5f, 0);
    EXPECT_FLOAT_EQ(attribute(music.pStream, BASS_ATTRIB_VOL), 1.0f);
    music.setVolume(0, 2.0);
    // A fade that takes time leaves the stream running. Only a fade to nothing without any time,
    // at the end of this test, stops it at once.
    EXPECT_TRUE(BASS_ChannelIsSliding(music.pStream, BASS_ATTRIB_VOL));
    // Playing it again while it fades out brings it back at full volume.
    music.play();
    EXPECT_FALSE(BASS_ChannelIsSliding(music.pStream, BASS_ATTRIB_VOL));
    EXPECT_FLOAT_EQ(attribute(music.pStream, BASS_ATTRIB_VOL), 1.0f);
    EXPECT_EQ(BASS_ChannelIsActive(music.pStream), BASS_ACTIVE_PLAYING);
    // A fade to nothing that takes no time ends the stream.
    music.setVolume(0, 0);
    EXPECT_EQ(BASS_ChannelIsActive(music.pStream), BASS_ACTIVE_STOPPED);
}

// Volumes and times come from settings and game code as floating point; one
// that is negative, NaN or huge must not wrap into a loud volume or an
// endless slide when it becomes the mixer's whole number.
TEST_F(AudioEngine, VolumesAndFadeTimesOutsideTheirRangeAreHeldToIt) {
    startAudio();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The mixer counts in whole numbers from 0 to 10000, so 0.25 becomes 2500. NaN needs its own
    // row because each ordered comparison with it is false, and a plain range check can let it
    // through.
    const struct {
        float volume;
        DWORD mixer;
    } volumes[] = {{-1, 0}, {nan, 0}, {-inf, 0}, {0.25f, 2500}, {1, 10000}, {7, 10000}, {1e30f, 10000}, {inf, 10000}};
    for (const auto& c : volumes) {
        engine->pQelAudio->setVolume(c.volume);
        EXPECT_EQ(BASS_GetConfig(BASS_CONFIG_GVOL_STREAM), c.mixer) << c.volume;
        EXPECT_EQ(BASS_GetConfig(BASS_CONFIG_GVOL_MUSIC), c.mixer) << c.volume;
    }

    Sound sound(writeTone("tone.ogg", 3.0, 441), false, 2);
    SoundChannel channel(&sound);
    channel.play();
    SoundStream music(writeTone("music.ogg", 3.0, 300), true);
    // 0.0001 s is a tenth of a millisecond, which leaves no whole millisecond to slide over, so
    // the value is set at once like the negative times and NaN. 1e300 s cannot fit a whole number
    // and must still give a slide.
    const struct {
        double seconds;
        bool bSlides;
    } times[] = {{-2, false}, {std::numeric_limits<double>::quiet_NaN(), false}, {-1e300, false},
                 {0.0001, false}, {2, true}, {1e300, true}};
    for (const auto& c : times) {
        // Back to the centre without a slide, so that 0.5 can only come from the call under test
        // and a slide left by the case before is over.
        channel.setPan(0, 0);
        channel.setPan(0.5f, c.seconds);
        EXPECT_EQ(BASS_ChannelIsSliding(channel.channel, BASS_ATTRIB_PAN) != FALSE, c.bSlides) << c.seconds;
        // The value is checked only where it must already have arrived; during a slide it is still
        // moving.
        if (!c.bSlides) {
            EXPECT_FLOAT_EQ(attribute(channel.channel, BASS_ATTRIB_PAN), 0.5f) << c.seconds;
        }
        // Playing again ends any slide of the case before, and the next call sets full volume as
        // the starting point.
        music.play();
        music.setVolume(1, 0);
        music.setVolume(0.5f, c.seconds);
        EXPECT_EQ(BASS_ChannelIsSliding(music.pStream, BASS_ATTRIB_VOL) != FALSE, c.bSlides) << c.seconds;
        if (!c.bSlides) {
            EXPECT_FLOAT_EQ(attribute(music.pStream, BASS_ATTRIB_VOL), 0.5f) << c.seconds;
        }
    }
    // A stream volume of NaN is silence: the stream ends as at volume 0.
    music.setVolume(nan, 0);
    EXPECT_EQ(BASS_ChannelIsActive(music.pStream), BASS_ACTIVE_STOPPED);

    // Music faded below 0 or to NaN is over and forgotten, so playing it
    // again starts it again.
    QelAudio* audio = engine->pQelAudio;
    // playMusic at the top of each round has to bring back the stream that the round before
    // stopped, which the assertion on pMusic relies on.
    for (float volume : {-0.5f, nan}) {
        audio->playMusic(&music);
        ASSERT_EQ(audio->pMusic, &music);
        audio->fadeMusic(volume, 0);
        EXPECT_EQ(audio->pMusic, nullptr) << volume;
        EXPECT_EQ(BASS_ChannelIsActive(music.pStream), BASS_ACTIVE_STOPPED) << volume;
    }
    audio->playMusic(&music);
    EXPECT_EQ(BASS_ChannelIsActive(music.pStream), BASS_ACTIVE_PLAYING);
}

TEST_F(AudioEngine, CurrentMusicChangesOnlyThroughTheMusicCalls) {
    startAudio();
    QelAudio* audio = engine->pQelAudio;
    SoundStream menu(writeTone("menu.ogg", 3.0, 300), true);
    SoundStream win(writeTone("win.ogg", 3.0, 400), true);
    audio->playMusic(&menu);
    EXPECT_EQ(audio->pMusic, &menu);
    EXPECT_EQ(BASS_ChannelIsActive(menu.pStream), BASS_ACTIVE_PLAYING);
    audio->playMusic(&win);
    // A change of music stops the old stream at once, without a fade.
    EXPECT_EQ(BASS_ChannelIsActive(menu.pStream), BASS_ACTIVE_STOPPED);
    EXPECT_EQ(BASS_ChannelIsActive(win.pStream), BASS_ACTIVE_PLAYING);
    audio->fadeMusic(0, 1.0);
    // The service forgets the music when the fade begins, not when it ends, so pMusic can be null
    // while the stream is still heard.
    EXPECT_EQ(audio->pMusic, nullptr);
    EXPECT_EQ(BASS_ChannelIsActive(win.pStream), BASS_ACTIVE_PLAYING); // still fading
    // Playing the fading stream again makes it the current music once more, so the null call below
    // has something to stop.
    audio->playMusic(&win);
    EXPECT_EQ(audio->pMusic, &win);
    audio->playMusic(nullptr);
    EXPECT_EQ(BASS_ChannelIsActive(win.pStream), BASS_ACTIVE_STOPPED);
}

TEST_F(AudioEngine, LeavingTheOkModePausesAllOutput) {
    startAudio();
    SoundStream music(writeTone("music.ogg", 3.0, 300), true);
    // Started on the stream itself and not through playMusic, so the pause has to reach output
    // that the service does not hold as its current music.
    music.play();
    engine->pQelAudio->onQELmodeChange(MODE_OK, MODE_PAUSED);
    EXPECT_EQ(BASS_ChannelIsActive(music.pStream), BASS_ACTIVE_PAUSED);
    // Moves between two modes that are not MODE_OK must leave the pause alone; only the return to
    // MODE_OK resumes playing.
    engine->pQelAudio->onQELmodeChange(MODE_PAUSED, MODE_FROZEN);
    engine->pQelAudio->onQELmodeChange(MODE_FROZEN, MODE_PAUSED);
    EXPECT_EQ(BASS_ChannelIsActive(music.pStream), BASS_ACTIVE_PAUSED);
    engine->pQelAudio->onQELmodeChange(MODE_PAUSED, MODE_OK);
    EXPECT_EQ(BASS_ChannelIsActive(music.pStream), BASS_ACTIVE_PLAYING);
}

TEST(AudioErrors, KnownCodesHaveNamesAndUnknownOnesAreFatal) {
    EXPECT_EQ(QelAudio::getBASSErrorString(0), "BASS_OK");
    EXPECT_EQ(QelAudio::getBASSErrorString(45), "BASS_ERROR_ENDED");
    EXPECT_EQ(QelAudio::getBASSErrorString(-1), "BASS_ERROR_UNKNOWN");
    // The call ends the process, so it runs in a child. The message shows the code as eight
    // hexadecimal digits, 10 being 0000000a.
    EXPECT_EXIT(QelAudio::getBASSErrorString(10), testing::ExitedWithCode(255), "Unknown BASS error: 0000000a");
    // The device fall-back names every code and carries on.
    EXPECT_EQ(QelAudio::describeBASSError(45), "BASS_ERROR_ENDED");
    // The same code that is fatal above comes back as text here, in decimal.
    EXPECT_EQ(QelAudio::describeBASSError(10), "unknown error 10");
}

} // namespace
