// The configuration's numbers read against their ranges: what the program
// and its pages store is kept, anything else gives the default, which goes
// back into the store.
#include "engine/core/config/ConfigRange.h"
#include "engine/core/config/MemoryIniFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

double readRanged(MemoryIniFile& ini, const ConfigRange& row) {
    return row.kind == ConfigRange::INT ? ini.getRangedInt(row.section, row.key)
                                        : ini.getRangedDouble(row.section, row.key);
}

std::string defaultText(const ConfigRange& row) {
    return row.kind == ConfigRange::INT ? MemoryIniFile::formatInt(static_cast<int>(row.defaultValue))
                                        : MemoryIniFile::formatDouble(row.defaultValue);
}

} // namespace

TEST(ConfigRanges, EveryDefaultLiesInItsRange) {
    for (const ConfigRange& row : CONFIG_RANGES) {
        EXPECT_TRUE(row.holds(row.defaultValue)) << row.key;
        EXPECT_LE(row.lowest, row.highest) << row.key;
        if (row.kind == ConfigRange::INT) {
            EXPECT_EQ(row.defaultValue, std::floor(row.defaultValue)) << row.key;
        }
    }
}

TEST(ConfigRanges, AMissingKeyIsWrittenWithItsDefault) {
    for (const ConfigRange& row : CONFIG_RANGES) {
        MemoryIniFile ini("");
        EXPECT_EQ(readRanged(ini, row), row.defaultValue) << row.key;
        EXPECT_EQ(ini.getString(row.section, row.key), defaultText(row)) << row.key;
    }
}

// What the program, its options pages, the auto-configuration, the tools and
// the files users already have put there.
TEST(ConfigRanges, ValuesTheProgramWritesAreKept) {
    const struct {
        const char* section;
        const char* key;
        const char* text;
        double value;
    } kept[] = {
        {"QelAudio", "frequency", "11025", 11025},
        {"QelAudio", "frequency", "22050", 22050},
        {"QelAudio", "frequency", "44100", 44100},
        {"QelAudio", "frequency", "8000", 8000},
        {"QelAudio", "frequency", "192000", 192000},
        {"QelGraphics", "screenWidth", "-1", -1},
        {"QelGraphics", "screenHeight", "-1", -1},
        {"QelGraphics", "screenWidth", "320", 320},
        {"QelGraphics", "screenHeight", "240", 240},
        {"QelGraphics", "screenWidth", "1024", 1024},
        {"QelGraphics", "screenHeight", "768", 768},
        {"QelGraphics", "texelAlignment.x", "-1.00000000", -1},
        {"QelGraphics", "texelAlignment.y", "1.00000000", 1},
        {"QelGraphics", "texelAlignment.z", "-0.00000000", 0},
        {"Qel", "maxFrameDuration", "0.05000000", 0.05},
        {"Qel", "maxFrameDuration", "0.1", 0.1},
        {"Qel", "debugLevel", "3", 3},
        {"Qel", "debugCode", "40917", 40917},
        {"Qel", "defaultLanguage", "4", 4},
        {"Qel", "defaultLanguage", " +2", 2},
        {"QelInput", "joystickDeadZone", "0", 0},
        {"QelInput", "repeatRate", "1e-1", 0.1},
        {"FontQuad", "cacheTTLframes", "0", 0},
    };
    for (const auto& k : kept) {
        MemoryIniFile ini("");
        ini.setString(k.section, k.key, k.text);
        const ConfigRange* row = findConfigRange(k.section, k.key);
        ASSERT_NE(row, nullptr) << k.key;
        EXPECT_DOUBLE_EQ(readRanged(ini, *row), k.value) << k.key << "=" << k.text;
        EXPECT_EQ(ini.getString(k.section, k.key), k.text) << "a kept value is not rewritten";
    }
}

// Any text may stand in the user's file: each of these, for every key, gives
// the key's default and puts the default back in place of the text.
TEST(ConfigRanges, HostileTextsGiveTheDefaultAndAreReplacedInTheStore) {
    const std::string hostile[] = {
        "2147483647", "-2147483648", "99999999999999999999", "-22050", "1e308", "-1e308", "abc", "", "   ",
        "nan", "NaN", "-nan", "inf", "-infinity", "12abc", "0x10", "--5", "+-5", "5 6",
        std::string(1000000, '9'),
    };
    for (const ConfigRange& row : CONFIG_RANGES)
        for (const std::string& text : hostile) {
            MemoryIniFile ini("");
            ini.setString(row.section, row.key, text);
            EXPECT_EQ(readRanged(ini, row), row.defaultValue) << row.key << "=" << text.substr(0, 24);
            EXPECT_EQ(ini.getString(row.section, row.key), defaultText(row)) << row.key;
        }
}

// Zero and values just outside, where they would stop the program or hang
// it: a zero frame step, a zero-sized window, no output rate, a repeat in
// every frame, a cache age near the int limit.
TEST(ConfigRanges, ZeroAndTheNeighboursOfEachEndAreOutside) {
    const struct {
        const char* section;
        const char* key;
        const char* text;
    } outside[] = {
        {"Qel", "maxFrameDuration", "0"},       {"Qel", "maxFrameDuration", "-0.05"},
        {"QelGraphics", "screenWidth", "0"},    {"QelGraphics", "screenHeight", "0"},
        {"QelGraphics", "screenWidth", "-2"},   {"QelGraphics", "screenWidth", "8193"},
        {"QelAudio", "frequency", "0"},         {"QelAudio", "frequency", "7999"},
        {"QelAudio", "frequency", "192001"},    {"QelAudio", "channels", "0"},
        {"QelInput", "repeatRate", "0"},        {"QelInput", "repeatDelay", "-1"},
        {"QelInput", "joystickDeadZone", "1.5"}, {"Qel", "defaultLanguage", "5"},
        {"Qel", "defaultLanguage", "-2"},       {"Qel", "debugLevel", "-1"},
        {"Qel", "debugLevel", "256"},
        {"FontQuad", "cacheTTLframes", "2147483647"}, {"QelGraphics", "texelAlignment.x", "1.5"},
    };
    for (const auto& o : outside) {
        const ConfigRange* row = findConfigRange(o.section, o.key);
        ASSERT_NE(row, nullptr) << o.key;
        MemoryIniFile ini("");
        ini.setString(o.section, o.key, o.text);
        EXPECT_EQ(readRanged(ini, *row), row->defaultValue) << o.key << "=" << o.text;
    }
}

TEST(ConfigRangesDeathTest, AKeyWithoutARowIsAProgrammingError) {
    MemoryIniFile ini("");
    EXPECT_EXIT(ini.getRangedInt("Qel", "noSuchKey"), testing::ExitedWithCode(255),
                "Key 'noSuchKey' in section 'Qel' has no range.");
    EXPECT_EXIT(ini.getRangedInt("Qel", "maxFrameDuration"), testing::ExitedWithCode(255), "has no range");
}
