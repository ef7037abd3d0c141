// The wave table: every wave's announcement and sky speed, built from the
// language current when the game is made.
#include "game/play/WaveInfo.h"

#include "game/core/GameWorld.h"
#include "localisation/Language.h"

#include <memory>

using namespace gametest;

namespace {

// Builds the wave table against a real language object and compares it with expected rows, with
// the sky speed rule over all waves, and with a second language. buildWaveTable() takes its texts
// from the language the engine points to, so the fixture attaches one and selects index 0 before a
// test body runs.
class WaveTableTest : public GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        language = std::make_unique<Language>();
        engine->pLanguage = language.get();
        language->setCurrentLanguage(static_cast<LanguageIndex>(0));
    }
    // The engine's pointer is cleared before the language is freed, so nothing in the base
    // teardown can reach a deleted object.
    void TearDown() override {
        engine->pLanguage = nullptr;
        language.reset();
        GameWorld::TearDown();
    }
    std::unique_ptr<Language> language;
};

// One wave's expected announcement. Style numbers are compared as they are, and a negative sky
// speed means a faster sky the further it is from zero.
struct Row {
    int wave;
    const char* title;
    const char* subtitle;
    int titleStyle;
    int subtitleStyle;
    int skySpeed;
};

// One or more waves of every kind of rule: the first system's, the belt's,
// the stage-4 to 6 variants by system, the last waves by parity and the
// mother-hen ships.
constexpr Row ROWS[] = {
    {1, "first contact", "", 0, 0, -1},
    {11, "initial approach", "", 0, 0, -1},
    {12, "classic invasion", "", 0, 0, -2},
    {23, "one more time", "", 0, 0, -3},
    {14, "meteor shower", "watch out!", 0, 2, -4},
    {5, "paratroopers!", "", 0, 0, -5},
    {105, "paratroopers!", "", 0, 0, -5},
    {15, "one on one", "", 0, 0, -5},
    {25, "scramble!", "breakfast time", 0, 0, -5},
    {75, "berserk vorlacks!", "don't make them mad!", 0, 0, -5},
    {35, "vorlack interception", "stay near the center!", 0, 2, -5},
    {45, "uh-oh", "terminator vorlacks", 2, 0, -5},
    {6, "death from above", "", 0, 0, -6},
    {66, "reinforcements", "watch your back!", 0, 2, -6},
    {26, "be quick or be dead", "", 0, 0, -6},
    {76, "shh... quiet...", "", 0, 0, -6},
    {86, "incoming!", "", 0, 0, -6},
    {96, "be quick or be dead", "", 0, 0, -6},
    {7, "third time lucky", "", 0, 0, -7},
    {17, "help!", "hang in there", 2, 0, -7},
    {27, "sunny side up", "", 0, 0, -7},
    {77, "speak softly and carry a big pan", "", 0, 0, -7},
    {37, "engage!", "", 0, 0, -7},
    {47, "keep moving!", "", 0, 0, -7},
    {8, "asteroids!", "no,really", 0, 0, -8},
    {9, "bonus", "", 0, 0, -9},
    {10, "show'em who's boss!", "", 0, 0, -1},
    {20, "fight!", "", 0, 0, -1},
    {40, "mother-hen ship", "crack that shell!", 0, 1, -1},
    {70, "mother-hen ship", "crack that shell!", 0, 0, -1},
    {110, "mother-hen ship", "final showdown!", 0, 1, -1},
    {51, "heads up!", "incoming asteroids", 0, 2, -1},
    {55, "halfway there", "", 0, 0, -5},
    {59, "just one more!", "", 0, 0, -9},
    {60, "leaving asteroid belt", "bonus?", 0, 0, -10},
};

TEST_F(WaveTableTest, EachWaveIsNamedAndStyledByItsStageAndSystem) {
    WaveTable waves = buildWaveTable();
    for (const Row& row : ROWS) {
        SCOPED_TRACE(row.wave);
        // The table is indexed by the wave number itself, so wave 1 is entry 1 and entry 0 stays
        // blank.
        const WaveInfo& info = waves[row.wave];
        EXPECT_EQ(info.name, "wave " + std::to_string(row.wave));
        EXPECT_EQ(info.title, row.title);
        EXPECT_EQ(info.subtitle, row.subtitle);
        EXPECT_EQ(info.nameStyle, 0);
        EXPECT_EQ(info.titleStyle, row.titleStyle);
        EXPECT_EQ(info.subtitleStyle, row.subtitleStyle);
        EXPECT_EQ(info.skySpeed, row.skySpeed);
    }
    EXPECT_EQ(waves[0].name, "") << "entry 0 is never used";
    EXPECT_EQ(waves[0].title, "");
}

TEST_F(WaveTableTest, EveryWaveHasATitleAndTheSkySpeedsUpThroughASystem) {
    WaveTable waves = buildWaveTable();
    for (int wave = 1; wave <= NUMWAVES; ++wave) {
        SCOPED_TRACE(wave);
        // Stages count from 0, so wave 8 is stage 7 and its sky runs at -8.
        int stage = (wave - 1) % 10;
        EXPECT_FALSE(waves[wave].title.empty());
        // The tenth wave of a system slows the sky to -1, as in waves 10 and 110. Wave 60 is the
        // exception and goes on to -10.
        bool bBossWave = stage == 9 && wave != 60;
        EXPECT_EQ(waves[wave].skySpeed, bBossWave ? -1 : -(stage + 1));
    }
}

// The language is switched back before the checks. The table must still hold the texts of index 2,
// which shows that they are taken during the build and not looked up when read.
TEST_F(WaveTableTest, TakesTheTextsOfTheLanguageCurrentWhenBuilt) {
    language->setCurrentLanguage(static_cast<LanguageIndex>(2));
    WaveTable german = buildWaveTable();
    language->setCurrentLanguage(static_cast<LanguageIndex>(0));
    EXPECT_NE(german[1].title, "first contact");
    // Wave 1 uses the first system's own opening text, WAVE00, and wave 8 takes its subtitle from
    // WAVEX7B, numbered by stage.
    EXPECT_EQ(german[1].title, language->texts[2][toIndex(StringId::WAVE00)]);
    EXPECT_EQ(german[8].subtitle, language->texts[2][toIndex(StringId::WAVEX7B)]);
}

} // namespace
