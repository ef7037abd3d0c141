// The real program on a configuration file a user (or anyone who can write
// it) filled with numbers and on/off words it cannot work with, or with
// anything at all: it starts, runs and quits cleanly, says in its log which
// values it replaced, and saves the defaults in their place. A configuration
// that is no configuration (a folder, a pipe, a huge file) is kept aside and
// the game starts on the defaults; one it cannot read is left alone.
#include "engine/core/config/ConfigRange.h"
#include "engine/core/config/MemoryIniFile.h"
#include "engine/core/engine/Qel.h"
#include "support/ProgramProcess.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <linux/capability.h>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;
using testsupport::ProgramProcess;
namespace fs = std::filesystem;

namespace {

struct HostileValue {
    const char* section;
    const char* key;
    std::string text;
};

// Far longer than any number type holds; the two long values together keep
// the file below the size of the largest configuration the program reads.
const std::string MANY_NINES(300000, '9');

// Two starts, so that each key meets more than one kind of bad value. With
// no language chosen the first start waits on the language choice, before
// the fonts (and their key) are made; the second has a language and loads
// to the end. Between them every key of the range table is covered.
struct Start {
    std::vector<HostileValue> values;
    std::string valid; // further lines of the file, values the program keeps
    const char* waitFor;
};

const Start FIRST_START = {{
                               {"Qel", "debugLevel", "-1"},
                               {"Qel", "debugCode", "abc"},
                               {"Qel", "maxFrameDuration", "0"},
                               {"Qel", "defaultLanguage", MANY_NINES},
                               {"QelInput", "joystickDeadZone", "nan"},
                               {"QelInput", "repeatRate", "-inf"},
                               {"QelInput", "repeatDelay", "1e308"},
                               {"QelGraphics", "screenWidth", "0"},
                               {"QelGraphics", "screenHeight", "2147483647"},
                               {"QelGraphics", "texelAlignment.x", "NaN"},
                               {"QelGraphics", "texelAlignment.y", "inf"},
                               {"QelGraphics", "texelAlignment.z", "12abc"},
                               {"QelAudio", "frequency", "2147483647"},
                               {"QelAudio", "channels", "-5"},
                           },
                           "",
                           "Multilanguage mode (-1)."};
const Start SECOND_START = {{
                                {"Qel", "debugLevel", MANY_NINES},
                                {"Qel", "debugCode", "-99999"},
                                {"Qel", "maxFrameDuration", "nan"},
                                {"QelInput", "joystickDeadZone", "-0.5"},
                                {"QelInput", "repeatRate", "0"},
                                {"QelInput", "repeatDelay", "quarter"},
                                {"QelGraphics", "screenWidth", "-2147483648"},
                                {"QelGraphics", "screenHeight", "0"},
                                {"QelGraphics", "texelAlignment.x", "1e308"},
                                {"QelGraphics", "texelAlignment.y", "-nan"},
                                {"QelGraphics", "texelAlignment.z", "0x1p3"},
                                {"QelAudio", "frequency", "-22050"},
                                {"QelAudio", "channels", "0"},
                                {"FontQuad", "cacheTTLframes", "2147483647"},
                            },
                            "[Qel]\ndefaultLanguage=0\n",
                            "Global initialization complete"};

// On/off settings holding something other than the program's own words, in
// both starts, with the default each is saved as.
struct HostileSwitch {
    const char* section;
    const char* key;
    std::string text;
    const char* saved;
};
const HostileSwitch BAD_SWITCHES[] = {
    {"QelAudio", "bMute", "nan", "No"},
    {"QelInput", "bTrackMouse", std::string(300000, 'x'), "Yes"},
    {"QelInput", "bSwapMouseButtons", "yes", "No"},
};

std::string defaultText(const ConfigRange& row) {
    return row.kind == ConfigRange::INT ? MemoryIniFile::formatInt(static_cast<int>(row.defaultValue))
                                        : MemoryIniFile::formatDouble(row.defaultValue);
}

class HostileConfig : public testing::Test {
protected:
    void SetUp() override {
        data = testsupport::scratchFolder("hostile");
        environment = {"XDG_DATA_HOME=" + data.string(), "SDL_AUDIODRIVER=dummy"};
        folder = data / "Drovane" / "Tovmira" / "2.90";
        fs::create_directories(folder);
        log = folder / "Tovmira.log";
        config = folder / "Tovmira.cfg";
    }
    void writeConfig(const Start& start) {
        // A window, and the stored texel alignment kept: the values read back
        // at the end are then the defaults the range check put in.
        std::string text = "[QelGraphics]\nbFullScreen=No\n[ContextAutoConfigure]\nbAutoConfigure=No\n" + start.valid;
        for (const HostileValue& v : start.values)
            text += std::string("[") + v.section + "]\n" + v.key + "=" + v.text + "\n";
        for (const HostileSwitch& v : BAD_SWITCHES)
            text += std::string("[") + v.section + "]\n" + v.key + "=" + v.text + "\n";
        std::ofstream(config, std::ios::binary) << text;
    }
    fs::path data, folder, log, config;
    std::vector<std::string> environment;
};

TEST_F(HostileConfig, EveryBadNumberAndSwitchIsReplacedByItsDefaultAndTheProgramStartsAndQuitsCleanly) {
    for (const ConfigRange& row : CONFIG_RANGES) {
        bool listed = false;
        for (const Start* start : {&FIRST_START, &SECOND_START})
            for (const HostileValue& v : start->values)
                listed = listed || (std::string(v.section) == row.section && std::string(v.key) == row.key);
        EXPECT_TRUE(listed) << row.key << " meets no bad value";
    }
    for (const Start* start : {&FIRST_START, &SECOND_START}) {
        const std::vector<HostileValue>& values = start->values;
        writeConfig(*start);
        fs::remove(log);

        ProgramProcess game({}, environment);
        ASSERT_TRUE(testsupport::waitForText(log, start->waitFor, 60s)) << "the start hung";
        ProgramProcess stopper({"-U3stop"}, environment);
        ASSERT_TRUE(game.waitExit(30s)) << "the quit hung";
        EXPECT_EQ(game.status, 0);
        ASSERT_TRUE(stopper.waitExit(10s));
        const std::string text = testsupport::readWholeFile(log);
        EXPECT_NE(text.find("Done. Clean exit."), std::string::npos);

        MemoryIniFile saved(config.string());
        for (const HostileValue& v : values) {
            const ConfigRange& row = *findConfigRange(v.section, v.key);
            const std::string shown = v.text.size() > 40 ? v.text.substr(0, 40) + "..." : v.text;
            // A number out of range, or no number at all, each called what it is.
            const char* what = MemoryIniFile::isDecimalNumber(v.text, row.kind) ? "', outside "
                               : row.kind == ConfigRange::INT && MemoryIniFile::isDecimalNumber(v.text, ConfigRange::DOUBLE)
                                   ? "', not a whole number: "
                                   : "', not a number: ";
            const std::string line = std::string("MemoryIniFile::getRanged(): Key '") + v.key + "' in section '" +
                                     v.section + "' holds '" + shown + what;
            EXPECT_NE(text.find(line), std::string::npos) << "no log line for " << v.key << "=" << shown;
            EXPECT_EQ(saved.getString(v.section, v.key), defaultText(row)) << v.key << " was not written back";
        }
        for (const HostileSwitch& v : BAD_SWITCHES) {
            const std::string shown = v.text.size() > 40 ? v.text.substr(0, 40) + "..." : v.text;
            const std::string line = std::string("MemoryIniFile::getBool(): Key '") + v.key + "' in section '" +
                                     v.section + "' holds '" + shown + "', not Yes or No: using the default " +
                                     v.saved + ".";
            EXPECT_NE(text.find(line), std::string::npos) << "no log line for " << v.key << "=" << shown;
            EXPECT_EQ(saved.getString(v.section, v.key), v.saved) << v.key << " was not written back";
        }
        EXPECT_EQ(text.find(MANY_NINES.substr(0, 41)), std::string::npos) << "the log holds a shortened value";
        EXPECT_EQ(text.find(std::string(41, 'x')), std::string::npos) << "the log holds a shortened value";
    }
}

// A run over a configuration of the given kind: the game starts on the
// defaults and quits cleanly, saving a fresh configuration; what it said on
// standard error is returned.
class ConfigurationOfAnyShape : public HostileConfig {
protected:
    std::string startAndQuit(const std::function<void()>& beforeExec = {}) {
        const fs::path errors = data / "errors.txt";
        fs::remove(log);
        ProgramProcess game({}, environment, "tovmira", [&] {
            testsupport::standardErrorTo(errors);
            if (beforeExec)
                beforeExec();
        });
        EXPECT_TRUE(testsupport::waitForText(log, "Entering game loop.", 60s)) << testsupport::readWholeFile(log);
        ProgramProcess stopper({"-U3stop"}, environment);
        EXPECT_TRUE(game.waitExit(30s));
        EXPECT_EQ(game.status, 0);
        EXPECT_TRUE(stopper.waitExit(10s));
        EXPECT_NE(testsupport::readWholeFile(log).find("Done. Clean exit."), std::string::npos);
        return testsupport::readWholeFile(errors);
    }
    std::vector<fs::path> keptAside() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().rfind("Tovmira.cfg.unreadable-", 0) == 0)
                found.push_back(entry.path());
        return found;
    }
    // Every section of the saved configuration is one the program reads.
    void expectOnlyKnownSections() const {
        MemoryIniFile saved(config.string());
        EXPECT_TRUE(saved.sections.count("Qel") && saved.sections.count("QelGraphics"));
        for (const auto& [name, keys] : saved.sections) {
            bool bKnown = std::string(name) == "Global" || name == "ContextAutoConfigure";
            for (const char* engine : MemoryIniFile::ENGINE_SECTIONS)
                bKnown = bKnown || name == engine;
            EXPECT_TRUE(bKnown) << "the saved configuration holds section [" << name << "]";
        }
    }
};

// A folder, a pipe or a file of gigabytes at the configuration's name (the
// last two once froze or swelled the program), or a file that is not text
// (random bytes, a copy saved as UTF-16): kept aside under a name that says
// so, the defaults used, and a fresh configuration saved at the exit.
TEST_F(ConfigurationOfAnyShape, ANonFileAHugeFileOrOneThatIsNotTextIsKeptAsideAndTheGameStartsOnTheDefaults) {
    static const std::string good = "[QelGraphics]\nbFullScreen=No\n[ContextAutoConfigure]\nbAutoConfigure=No\n";
    static const std::string randomBytes = [] {
        std::string text = good;
        std::uint32_t state = 12345;
        for (int i = 0; i < 20000; ++i) {
            state = state * 1103515245u + 12345u;
            text += static_cast<char>(state >> 24);
        }
        return text;
    }();
    static const std::string utf16 = [] {
        std::string text = "\xFF\xFE";
        for (char c : good)
            text += std::string{c, '\0'};
        return text;
    }();
    const std::string nulAt =
        "is not text: it holds a NUL byte (at offset " + std::to_string(randomBytes.find('\0')) + ")";
    struct Case {
        const char* what;
        void (*plant)(const fs::path&);
        std::string reason;
    };
    const Case cases[] = {
        {"a folder", [](const fs::path& p) { fs::create_directories(p / "inside"); }, "is not a regular file"},
        {"a pipe", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, "is not a regular file"},
        {"a file of 2.5 GB",
         [](const fs::path& p) {
             std::ofstream(p) << "[Qel]\n";
             fs::resize_file(p, 5ull << 29); // sparse
         },
         "is larger than 1048576 bytes"},
        {"random bytes after good settings",
         [](const fs::path& p) { std::ofstream(p, std::ios::binary) << randomBytes; }, nulAt},
        {"good settings saved as UTF-16", [](const fs::path& p) { std::ofstream(p, std::ios::binary) << utf16; },
         "is UTF-16 text, not UTF-8"},
    };
    for (const Case& c : cases) {
        for (const fs::path& aside : keptAside())
            fs::remove_all(aside);
        fs::remove_all(config);
        c.plant(config);
        const std::string planted = fs::is_regular_file(fs::symlink_status(config)) && fs::file_size(config) < 100000
                                        ? testsupport::readWholeFile(config)
                                        : std::string();
        const std::string said = startAndQuit();
        const std::vector<fs::path> aside = keptAside();
        ASSERT_EQ(aside.size(), 1u) << c.what;
        const std::string line = "The configuration '" + config.string() + "' " + c.reason + ". Kept it as '" +
                                 aside[0].string() + "' and using the defaults.";
        EXPECT_EQ(said, line + "\n") << c.what;
        EXPECT_NE(testsupport::readWholeFile(log).find("MemoryIniFile::MemoryIniFile(): " + line), std::string::npos)
            << c.what;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(config))) << c.what << ": no fresh configuration";
        if (!planted.empty()) {
            EXPECT_EQ(testsupport::readWholeFile(aside[0]), planted) << c.what << ": not kept byte for byte";
        }
        expectOnlyKnownSections();
    }
}

// A hand-made configuration just under the cap, with LF line ends: the
// save at the exit would pass the cap with CR LF, so it is written with LF,
// and the next start reads every setting of it as it was.
TEST_F(ConfigurationOfAnyShape, ANearCapFileWithLfLineEndsSurvivesARunUnchangedInMeaning) {
    std::string text = "[QelGraphics]\nbFullScreen=No\n[ContextAutoConfigure]\nbAutoConfigure=No\n[QelInput]\n";
    for (int n = 0; text.size() < static_cast<std::size_t>(MemoryIniFile::USER_FILE_CAP) - 4000; ++n)
        text += "k" + std::to_string(n) + "=v" + std::to_string(n % 7) + "\n";
    std::ofstream(config, std::ios::binary) << text;
    const MemoryIniFile handMade(config.string());

    EXPECT_EQ(startAndQuit(), "");
    EXPECT_TRUE(keptAside().empty());
    EXPECT_LE(fs::file_size(config), static_cast<std::uintmax_t>(MemoryIniFile::USER_FILE_CAP));
    Qel::application.configSections = {"Global", "ContextAutoConfigure"};
    MemoryIniFile saved(config.string(), MemoryIniFile::USER_CONFIGURATION);
    Qel::application.configSections.clear();
    EXPECT_TRUE(keptAside().empty()) << "the next start sets aside what the save wrote";
    for (const auto& [name, keys] : handMade.sections)
        for (const auto& [key, value] : keys)
            ASSERT_TRUE(saved.hasKey(name, key) && saved.getString(name, key) == value) << "[" << name << "] " << key;
}

// One the player cannot read is theirs all the same: the game starts on the
// defaults and leaves the file exactly as it was.
TEST_F(ConfigurationOfAnyShape, AConfigurationThatCannotBeReadIsLeftAsItIs) {
    std::ofstream(config) << "[Qel]\ndebugLevel=3\n";
    fs::permissions(config, fs::perms::none);
    // Root reads any file whatever its mode: the program then runs without
    // that right, as every other user does.
    const std::string said = startAndQuit([] {
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
            prctl(PR_CAPBSET_DROP, cap, 0, 0, 0);
    });
    const std::string line = "The configuration '" + config.string() +
                             "' could not be read: Permission denied. Using the defaults; the file is left as it is "
                             "and not saved over in this run.";
    EXPECT_EQ(said, line + "\n");
    EXPECT_NE(testsupport::readWholeFile(log).find("MemoryIniFile::save(): Not saving '" + config.string()),
              std::string::npos);
    fs::permissions(config, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(testsupport::readWholeFile(config), "[Qel]\ndebugLevel=3\n");
}

} // namespace
