// The player's records through a real start and quit of the program: a
// record or profiles file that is there but does not load is never lost.
#include "engine/core/config/SecureBlob.h"
#include "frontend/global/GlobalData.h"
#include "frontend/global/ProfileManager.h"
#include "support/ProgramProcess.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::ProgramProcess;
using testsupport::readWholeFile;

namespace {

class RecordFiles : public testing::Test {
protected:
    void SetUp() override {
        data = testsupport::scratchFolder("records");
        environment = {"XDG_DATA_HOME=" + data.string(), "SDL_AUDIODRIVER=dummy"};
        own = data / "Drovane" / "Tovmira" / "2.90";
        // As the program makes it: private to the user.
        for (const fs::path& level : {data / "Drovane", data / "Drovane" / "Tovmira", own}) {
            fs::create_directory(level);
            fs::permissions(level, fs::perms::owner_all);
        }
        log = own / "Tovmira.log";
        errors = data / "errors.txt";
    }

    // A record and a profiles file as an earlier run left them.
    void writeValidFiles() {
        GlobalData record{GlobalDataWithoutFile{}};
        record.playSeconds = 4321;
        std::vector<std::uint8_t> bytes(GlobalData::SIZE);
        record.toBytes(bytes.data());
        saveSecureBlobFile(own.string(), "Tovmira.hst", "2.90", bytes.data(), GlobalData::SIZE);
        ProfileManager profiles{ProfilesWithoutFile{}};
        profiles.addProfile("Ann");
        bytes.resize(ProfileManager::SIZE);
        profiles.toBytes(bytes.data());
        saveSecureBlobFile(own.string(), "Tovmira.pro", "2.90", bytes.data(), ProfileManager::SIZE);
    }

    // Starts the program, waits for its game loop and closes it as a second
    // start with the stop request does; what it said on standard error lands
    // in errors.
    void startAndQuit(const std::function<void()>& beforeExec = {}) {
        const fs::path errorFile = errors;
        ProgramProcess game({}, environment, "tovmira", [&] {
            testsupport::standardErrorTo(errorFile);
            if (beforeExec)
                beforeExec();
        });
        ASSERT_TRUE(testsupport::waitForText(log, "Entering game loop.", 30s)) << readWholeFile(log);
        ProgramProcess stopper({"-U3stop"}, environment);
        ASSERT_TRUE(game.waitExit(20s));
        EXPECT_EQ(game.status, 0);
        ASSERT_TRUE(stopper.waitExit(10s));
        EXPECT_NE(readWholeFile(log).find("Done. Clean exit."), std::string::npos);
    }

    std::vector<fs::path> keptAside() const {
        std::vector<fs::path> kept;
        for (const auto& entry : fs::directory_iterator(own))
            if (entry.path().filename().string().find(".unreadable-") != std::string::npos)
                kept.push_back(entry.path());
        return kept;
    }

    fs::path data;
    fs::path own;
    fs::path log;
    fs::path errors;
    std::vector<std::string> environment;
};

// Root reads any file whatever its mode: the program then runs without that
// right, as every other user does.
void giveUpReadingEveryFile() {
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
        prctl(PR_CAPBSET_DROP, cap, 0, 0, 0);
}

} // namespace

TEST_F(RecordFiles, UnreadableRecordAndProfilesSurviveAStartAndQuitByteForByte) {
    writeValidFiles();
    const std::string record = readWholeFile(own / "Tovmira.hst");
    const std::string profiles = readWholeFile(own / "Tovmira.pro");
    for (const char* name : {"Tovmira.hst", "Tovmira.pro"})
        fs::permissions(own / name, fs::perms::none);

    startAndQuit(giveUpReadingEveryFile);

    const std::string text = readWholeFile(log);
    for (const char* name : {"Tovmira.hst", "Tovmira.pro"}) {
        SCOPED_TRACE(name);
        const fs::path file = own / name;
        const std::string line = "Could not read \"" + file.string() +
                                 "\": Permission denied. Using the defaults; the file is left as it is and not saved "
                                 "over in this run.";
        EXPECT_NE(text.find(line), std::string::npos) << text;
        EXPECT_NE(readWholeFile(errors).find(line + "\n"), std::string::npos) << "not said on standard error";
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::none);
        fs::permissions(file, fs::perms::owner_read);
    }
    EXPECT_EQ(readWholeFile(own / "Tovmira.hst"), record);
    EXPECT_EQ(readWholeFile(own / "Tovmira.pro"), profiles);
    EXPECT_TRUE(keptAside().empty());
}

TEST_F(RecordFiles, DamagedRecordIsKeptAsideAndANewOneWritten) {
    writeValidFiles();
    std::string damaged = readWholeFile(own / "Tovmira.hst");
    damaged.resize(damaged.size() / 2);
    std::ofstream(own / "Tovmira.hst", std::ios::binary | std::ios::trunc) << damaged;

    startAndQuit();

    const std::vector<fs::path> kept = keptAside();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(readWholeFile(kept[0]), damaged);
    const std::string name = kept[0].filename().string();
    EXPECT_EQ(name.rfind("Tovmira.hst.unreadable-", 0), 0u) << name;
    EXPECT_EQ(name.size(), std::string("Tovmira.hst.unreadable-YYYYMMDD-HHMMSS").size()) << name;
    const std::string text = readWholeFile(log);
    EXPECT_NE(text.find("Could not load \"" + (own / "Tovmira.hst").string() + "\": it has a wrong digest"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(kept[0].string()), std::string::npos) << text;
    // The one line on standard error: which file, where it went, what now.
    EXPECT_EQ(readWholeFile(errors), "Could not load \"" + (own / "Tovmira.hst").string() +
                                         "\": it has a wrong digest (changed, cut short, or written for another name "
                                         "or version). Kept it as \"" + kept[0].string() + "\" and using the defaults.\n");

    // The new record holds the defaults and this run's play time; the
    // profiles were loaded and saved as they were.
    GlobalData loaded{GlobalDataWithoutFile{}};
    std::vector<std::uint8_t> bytes(GlobalData::SIZE);
    ASSERT_TRUE(loadSecureBlobFile(own.string(), "Tovmira.hst", "2.90", bytes.data(), GlobalData::SIZE));
    loaded.fromBytes(bytes.data());
    EXPECT_LT(loaded.playSeconds, 4321);
    bytes.resize(ProfileManager::SIZE);
    ASSERT_TRUE(loadSecureBlobFile(own.string(), "Tovmira.pro", "2.90", bytes.data(), ProfileManager::SIZE));
    ProfileManager profiles{ProfilesWithoutFile{}};
    profiles.fromBytes(bytes.data());
    EXPECT_STREQ(profiles.profiles[0].name, "Ann");
}
