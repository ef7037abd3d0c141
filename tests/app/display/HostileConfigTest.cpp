// The real program on a configuration file a user (or anyone who can write
// it) filled with numbers and on/off words it cannot work with: it starts, runs and quits
// cleanly, says in its log which values it replaced, and saves the defaults
// in their place. A configuration it cannot read at all stops it with a log
// line that names the file.
#include "engine/core/config/ConfigRange.h"
#include "engine/core/config/MemoryIniFile.h"
#include "support/ProgramProcess.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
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

const std::string MILLION_NINES(1000000, '9');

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
                               {"Qel", "defaultLanguage", MILLION_NINES},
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
                                {"Qel", "debugLevel", MILLION_NINES},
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
    {"QelInput", "bTrackMouse", std::string(1000000, 'x'), "Yes"},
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
            const std::string line = std::string("MemoryIniFile::getRanged(): Key '") + v.key + "' in section '" +
                                     v.section + "' holds '" + shown + "', outside ";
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
        EXPECT_EQ(text.find(MILLION_NINES.substr(0, 41)), std::string::npos) << "the log holds a shortened value";
        EXPECT_EQ(text.find(std::string(41, 'x')), std::string::npos) << "the log holds a shortened value";
    }
}

// The configuration is read at start-up before anything else of the user's:
// one the program cannot read ends it through the fatal box, whose fixed text
// names no file; the log line before it does.
TEST_F(HostileConfig, AConfigurationThatCannotBeReadIsNamedInTheLogBeforeTheFatalBox) {
    struct Case {
        const char* what;
        void (*plant)(const fs::path&);
        const char* reason;
    };
    std::vector<Case> cases = {
        {"a folder", [](const fs::path& p) { fs::create_directories(p); }, "it is a folder"},
    };
    if (geteuid() != 0)
        cases.push_back({"a file its owner may not read",
                         [](const fs::path& p) {
                             std::ofstream(p) << "[Qel]\n";
                             fs::permissions(p, fs::perms::none);
                         },
                         "Permission denied"});
    else
        std::printf("Running as root: the unreadable configuration's case is skipped.\n");
    for (const Case& c : cases) {
        fs::remove_all(config);
        fs::remove(log);
        c.plant(config);
        ProgramProcess game({}, environment);
        ASSERT_TRUE(game.waitExit(30s)) << c.what;
        EXPECT_NE(game.status, 0) << c.what;
        const std::string text = testsupport::readWholeFile(log);
        EXPECT_NE(text.find("FileManager::openDisk(): Could not open '" + config.string() + "': " + c.reason + "."),
                  std::string::npos)
            << c.what << "\n"
            << text;
        fs::permissions(config, fs::perms::owner_all);
    }
}

} // namespace
