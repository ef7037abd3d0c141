// Sound handles played through the real mixer on SDL's disk driver: where a
// source lies against the game camera decides the balance of what is heard.
#include "engine/core/config/MemoryIniFile.h"
#include "engine/core/engine/Qel.h"
#include "engine/core/engine/TimeKeeper.h"
#include "engine/core/storage/FileManager.h"
#include "engine/media/audio/QelAudio.h"
#include "engine/media/audio/Sound.h"
#include "engine/media/text/FontQuad.h"
#include "game/core/GlobalGame.h"
#include "game/core/ResourceHandle.h"
#include "support/DiskAudioOutput.h"
#include "support/OggTone.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace {

class GameSound : public testing::Test {
protected:
    void SetUp() override {
        // The death tests run while the mixer is alive. The threadsafe style starts the test
        // program afresh for the child instead of going on from a plain fork of a process with
        // threads.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        dir = testsupport::makeScratchDataFolder("handle");
        // SDL reads both variables when it opens the audio device, so they have to be set before
        // any QelAudio is created.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", (dir / "out.raw").c_str(), 1);
        engine = new Qel(QelWithoutServices{});
        engine->pTimeKeeper = new TimeKeeper();
        engine->pFileManager = new FileManager(false, false);
        engine->pConfig = new MemoryIniFile((dir / "test.cfg").string());
        game = new GlobalGame();
        global = game;
        auto bytes = testsupport::oggTone(22050, 1, 0.3, 441);
        tonePath = (dir / "tone.ogg").string();
        std::ofstream(tonePath, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void TearDown() override {
        // Taken down in the reverse order of SetUp, with each global cleared so that the next test
        // does not find a dangling pointer.
        delete game;
        global = nullptr;
        delete engine;
        qel = nullptr;
        unsetenv("U3_APP_DATA_PATH");
        fs::remove_all(dir);
    }

    // Right against left loudness of what the mixer wrote while `play` ran.
    double rightOverLeft(const std::function<void(ResourceHandle&)>& play) {
        // Each call opens a mixer of its own, so that every ratio is measured on one played sound
        // alone.
        engine->pQelAudio = new QelAudio();
        {
            Sound sound(tonePath, false, 4);
            ResourceHandle handle(&sound);
            play(handle);
            EXPECT_TRUE(testsupport::playFor((dir / "out.raw").string(), 22050, 0.45));
            // Deleted inside the block, while the sound and its handle still exist, so the mixer
            // cannot be playing a destroyed sound. The file must also be closed before it is read
            // back below.
            delete engine->pQelAudio; // closes the device and its file
            engine->pQelAudio = nullptr;
        }
        std::ifstream in(dir / "out.raw", std::ios::binary);
        double left = 0, right = 0;
        float pair[2];
        // The output is read as interleaved 32-bit floats, left before right. Magnitudes are
        // summed because the samples swing around zero and would otherwise cancel out.
        while (in.read(reinterpret_cast<char*>(pair), sizeof pair)) {
            left += std::fabs(pair[0]);
            right += std::fabs(pair[1]);
        }
        // Guards the line below: silence on both sides would also return infinity, and the hard
        // right case would then pass without any sound.
        EXPECT_GT(left + right, 1.0) << "nothing was heard";
        return left > 0 ? right / left : INFINITY;
    }

    fs::path dir;
    std::string tonePath;
    Qel* engine = nullptr;
    GlobalGame* game = nullptr;
};

// The mixer's pan law: left gain min(1, 1 - pan), right gain min(1, 1 + pan).
double balanceOf(double pan) { return std::min(1.0, 1.0 + pan) / std::min(1.0, 1.0 - pan); }

TEST_F(GameSound, PanFollowsTheSourceAgainstTheCameraAndIsHeldToTheEdges) {
    // The expected pan is (x - camera - 320) / 1280, held to -1..1. For camera 100 and x 740 that
    // is 320 / 1280 = 0.25.
    const struct {
        double camera;
        double x;
        double pan;
    } cases[] = {
        {0, 320, 0},         // screen centre
        {0, 0, -0.25},       // left edge
        {100, 100, -0.25},   // left edge of a moved camera
        {100, 740, 0.25},    // right edge of a moved camera
        {100, -900, -1.0},   // -1.03125, held
        {100, 2100, 1.0},    // 1.3125, held
    };
    for (const auto& c : cases) {
        game->cameraX = c.camera;
        double ratio = rightOverLeft([&](ResourceHandle& h) { h.playAt(c.x); });
        // At the held edges one channel has gain 0, so the expected ratio is 0 or infinite.
        // Infinity cannot be compared with a tolerance, hence the plain limits. In between, a pan
        // of -0.25 gives 0.75 / 1 = 0.75.
        if (c.pan <= -1.0)
            EXPECT_LT(ratio, 0.001) << "x " << c.x;
        else if (c.pan >= 1.0)
            EXPECT_GT(ratio, 1000.0) << "x " << c.x;
        else
            EXPECT_NEAR(ratio, balanceOf(c.pan), 0.02) << "camera " << c.camera << ", x " << c.x;
    }
}

TEST_F(GameSound, PlayIsCentred) {
    // Playing without a position must sound like a pan of 0, with both gains at 1.
    EXPECT_NEAR(rightOverLeft([](ResourceHandle& h) { h.play(); }), 1.0, 0.02);
}

TEST_F(GameSound, ASoundHandleCannotPrintNorAFontHandlePlay) {
    engine->pQelAudio = new QelAudio();
    Sound sound(tonePath, false, 4);
    ResourceHandle soundHandle(&sound);
    // Each fatal call runs in a child process, so this process goes on to the next check with its
    // handles intact.
    EXPECT_DEATH(soundHandle.print(0, 0, "x", 0), "Assertion failed");
    FontQuad font;
    ResourceHandle fontHandle(&font);
    EXPECT_DEATH(fontHandle.play(), "Assertion failed");
    EXPECT_DEATH(fontHandle.playAt(0), "Assertion failed");
}

} // namespace
