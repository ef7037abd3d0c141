// The global object's shared routines: numbers with the language's
// separator, the globe direction of a country, and the settings pushed into
// the mixer and the frame pacer.
#include "engine/core/engine/Qel.h"
#include "engine/media/text/FontQuad.h"
#include "frontend/global/Global.h"
#include "localisation/Language.h"
#include "platform/bass/Bass.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

class TestGlobal : public Global {
public:
    void bindResources() override {}
};

// An engine with only a language, so that texts of the current language read.
class WithLanguage : public testing::Test {
protected:
    void SetUp() override {
        engine = std::make_unique<Qel>(QelWithoutServices{});
        engine->pLanguage = new Language();
    }
    void TearDown() override {
        delete engine->pLanguage;
        engine->pLanguage = nullptr;
        engine.reset();
        qel = nullptr;
    }
    std::unique_ptr<Qel> engine;
};

TEST_F(WithLanguage, NumbersTakeTheSeparatorOfTheCurrentLanguage) {
    const struct {
        LanguageIndex language;
        int value;
        const char* text;
    } cases[] = {
        {LANGUAGE_ENGLISH, 0, "0"},
        {LANGUAGE_ENGLISH, 999, "999"},
        {LANGUAGE_ENGLISH, 1000, "1,000"},
        {LANGUAGE_ENGLISH, 100000, "100,000"},
        {LANGUAGE_ENGLISH, 1234567, "1,234,567"},
        {LANGUAGE_ENGLISH, INT_MAX, "2,147,483,647"},
        // A minus sign goes in front of the grouped magnitude.
        {LANGUAGE_ENGLISH, -1000, "-1,000"},
        {LANGUAGE_ENGLISH, -999, "-999"},
        {LANGUAGE_ENGLISH, INT_MIN, "-2,147,483,648"},
        {LANGUAGE_FRENCH, 100000, "100 000"},
        {LANGUAGE_GERMAN, 1234567, "1.234.567"},
        {LANGUAGE_SPANISH, 1000, "1.000"},
    };
    for (const auto& c : cases) {
        engine->pLanguage->currentLanguage = c.language;
        EXPECT_EQ(Global::formatNumber(c.value), c.text) << c.value << " in language " << c.language;
    }
}

TEST(GlobeDirection, PointsFromTheCentreOfTheGlobe) {
    const float halfPi = 1.5707963705062866f;
    const struct {
        float longitude, latitude;
        float x, y, z;
    } cases[] = {
        {0, 0, 0, 0, -1},
        {halfPi, 0, 1, 0, 0},
        {0, halfPi, 0, 1, 0},
        {-halfPi, 0, -1, 0, 0},
    };
    for (const auto& c : cases) {
        D3DXVECTOR3 v = globeDirection(c.longitude, c.latitude);
        EXPECT_NEAR(v.x, c.x, 1e-6) << c.longitude << "," << c.latitude;
        EXPECT_NEAR(v.y, c.y, 1e-6) << c.longitude << "," << c.latitude;
        EXPECT_NEAR(v.z, c.z, 1e-6) << c.longitude << "," << c.latitude;
    }
}

TEST(Settings, VolumesReachTheMixerScaleAndTheFrameRateThePacer) {
    // The global object loads and saves its records in the data folder.
    testsupport::makeScratchDataFolder("settings");
    auto engine = std::make_unique<Qel>(QelWithoutServices{});
    TestGlobal g;
    const struct {
        int sound, music;
        DWORD soundScale, musicScale;
    } cases[] = {
        {24, 15, 10000, 6250},
        {0, 24, 0, 10000},
        {12, 1, 5000, 416},
    };
    for (const auto& c : cases) {
        g.gameData.soundVolume = c.sound;
        g.gameData.musicVolume = c.music;
        g.applySettings();
        EXPECT_EQ(BASS_GetConfig(BASS_CONFIG_GVOL_SAMPLE), c.soundScale) << c.sound;
        EXPECT_EQ(BASS_GetConfig(BASS_CONFIG_GVOL_STREAM), c.musicScale) << c.music;
        EXPECT_EQ(BASS_GetConfig(BASS_CONFIG_GVOL_MUSIC), c.musicScale) << c.music;
    }
    g.gameData.maxFps = 50;
    g.applySettings();
    EXPECT_DOUBLE_EQ(engine->timer.period, 1.0 / 50);
    EXPECT_EQ(engine->timer.lastTime, engine->timer.previousTime);
    engine.reset();
    qel = nullptr;
}

} // namespace

// Symbols above 255 come from escapes; the message shows the whole symbol,
// not its low byte.
TEST(FontCompletenessDeathTest, AMissingSymbolAbove255IsShownWhole) {
    Qel engine{QelWithoutServices{}};
    std::vector<const char*> texts(static_cast<std::size_t>(LANGUAGE_MAX) * STRING_MAX, "");
    // 256 + 2 x 128 + 5 = 0x205.
    texts[5] = "\x1f\x02\x05";
    engine.pLanguage = new Language(texts.data());
    FontQuad font; // no glyphs at all
    EXPECT_EXIT(Global::verifyFontCompleteness(&font), testing::ExitedWithCode(255),
                "Font is missing character . \\(0x205\\), needed for string 0-5 ");
    delete engine.pLanguage;
    engine.pLanguage = nullptr;
    qel = nullptr;
}
