// The real program on a disk that fills up while it runs (a small tmpfs as
// its data folder): F9 leaves no screenshot, not even an empty one, and says
// so; the saves at the exit each say on standard error that their file
// could not be saved, leave the files of the earlier run as they were, and
// the exit status says that something was not saved.
#include "engine/core/config/SecureBlob.h"
#include "engine/core/storage/LostFiles.h"
#include "frontend/global/GlobalData.h"
#include "frontend/global/ProfileManager.h"

#include "support/XProgramSession.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;
using testsupport::ProgramProcess;
using testsupport::readWholeFile;
namespace fs = std::filesystem;

namespace {

// The fixture mounts a small tmpfs over the session's data folder and lays out an earlier run's
// files there. The test must then start the game before it calls fill(), because the filler leaves
// no room for the files a start makes.
class FullDisk : public testsupport::XProgramSession {
protected:
    FullDisk() : XProgramSession("fulldisk") {}
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(XProgramSession::SetUp());
        if (geteuid() != 0)
            GTEST_SKIP() << "needs root to mount a small file system as the data folder (the writers' full disk is "
                            "tried with a file size limit in the unit tests)";
        const std::string mount = "mount -t tmpfs -o size=1m,mode=0700 tmpfs '" + data.string() + "'";
        if (std::system(mount.c_str()) != 0)
            GTEST_SKIP() << "no tmpfs could be mounted here";
        // Set only once the mount has worked: gtest calls TearDown() even after a skip in SetUp(),
        // and there must then be nothing to unmount.
        bMounted = true;
        // Written after the mount, which hides whatever the folder held before. A language is set
        // so that the start does not stop at the language choice.
        std::ofstream(data / "Tovmira.cfg", std::ios::binary)
            << "[Qel]\r\ndefaultLanguage=0\r\n[QelGraphics]\r\nbFullScreen=No\r\nscreenWidth=640\r\n"
               "screenHeight=480\r\n";
        // The records of an earlier run.
        GlobalData record{GlobalDataWithoutFile{}};
        std::vector<std::uint8_t> bytes(GlobalData::SIZE);
        record.toBytes(bytes.data());
        ASSERT_TRUE(saveSecureBlobFile(data.string(), "Tovmira.hst", "2.90", bytes.data(), GlobalData::SIZE));
        ProfileManager profiles{ProfilesWithoutFile{}};
        profiles.addProfile("Ann");
        // The buffer still has the size of the records; it has to fit the profiles before
        // toBytes() fills it.
        bytes.resize(ProfileManager::SIZE);
        profiles.toBytes(bytes.data());
        ASSERT_TRUE(saveSecureBlobFile(data.string(), "Tovmira.pro", "2.90", bytes.data(), ProfileManager::SIZE));

        // Beside the mount and not in it, so the program's messages can still be written when the
        // data folder is full.
        errors = data.parent_path() / "errors.txt";
        // A local copy lets the lambda hold the path by value instead of reaching through the
        // fixture.
        const fs::path errorFile = errors;
        beforeExec = [errorFile] { testsupport::standardErrorTo(errorFile); };
    }
    void TearDown() override {
        // The game has to be gone first: a file it holds open would keep the tmpfs busy and make
        // umount fail.
        program.reset();
        if (bMounted) {
            EXPECT_EQ(std::system(("umount '" + data.string() + "'").c_str()), 0);
        }
    }

    // Writes into the data folder until it takes no more.
    void fill() const {
        int fd = open((data / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        const std::string block(4096, 'f');
        // A short write still counts as progress; the loop ends when a write returns 0 or -1.
        while (write(fd, block.data(), block.size()) > 0) {
        }
        const std::string byte = "f";
        // Single bytes take up whatever room was too small for a block.
        while (write(fd, byte.data(), 1) > 0) {
        }
        // The filler stays in the folder after the close, so the disk remains full for the rest of
        // the test.
        close(fd);
    }

    // The files the saves at the exit would replace, as they are now.
    std::vector<std::string> savedFiles() const {
        // Contents come in the order of SAVED, so two results can be compared directly.
        std::vector<std::string> files;
        for (const char* name : SAVED)
            files.push_back(readWholeFile(data / name));
        return files;
    }
    static constexpr const char* SAVED[] = {"Tovmira.cfg", "Tovmira.hst", "Tovmira.pro"};

    std::vector<std::string> namesInData() const {
        std::vector<std::string> names;
        // The order of the entries is unspecified; callers may only search the names.
        for (const auto& entry : fs::directory_iterator(data))
            names.push_back(entry.path().filename().string());
        return names;
    }

    bool bMounted = false;
    fs::path errors;
};

} // namespace

TEST_F(FullDisk, F9LeavesNoFileAndTheSavesAtTheExitSayWhatWasNotSaved) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(fill());
    // Taken while the game still runs, before the saves at the exit can touch the files.
    const std::vector<std::string> before = savedFiles();

    pressKeys({"F9"});
    // The name's varying parts are matched by shape: "Tovmira 1-2 3.4 5.678.bmp" would fit.
    const std::regex screenshotLine("Could not save the screenshot '" + data.string() +
                                    "/Tovmira [0-9-]+ [0-9.]+ [0-9]+\\.[0-9]{3}\\.bmp': No space left on device\\. "
                                    "No file was made\\.\n");
    // The key is handled in another process, so the message is polled for, and it may follow other
    // output.
    ASSERT_TRUE(testsupport::waitUntil([&] { return std::regex_search(readWholeFile(errors), screenshotLine); }, 10s))
        << "no word of the lost screenshot on standard error: " << readWholeFile(errors);
    for (const std::string& name : namesInData()) {
        EXPECT_EQ(name.find(".bmp"), std::string::npos) << "a screenshot was left: " << name;
        EXPECT_EQ(name.find(".tmp-"), std::string::npos) << "a temporary was left: " << name;
    }

    ProgramProcess stopper({"-U3stop"}, environment, link.name);
    ASSERT_TRUE(program->waitExit(30s)) << "the quit hung";
    ASSERT_TRUE(stopper.waitExit(10s));
    EXPECT_EQ(program->status, LostFiles::SAVE_FAILED_STATUS);

    const std::string said = readWholeFile(errors);
    const std::string unsaved = ": No space left on device. The file is left as it was.\n";
    // Exactly one of each: a count of 0 means a silent loss, 2 a save reported twice.
    for (const std::string& line :
         {"The configuration '" + (data / "Tovmira.cfg").string() + "' could not be saved" + unsaved,
          "Could not save \"" + (data / "Tovmira.pro").string() + "\"" + unsaved,
          "Could not save \"" + (data / "Tovmira.hst").string() + "\"" + unsaved})
        EXPECT_EQ(testsupport::countOf(said, line), 1u) << line << "\n--- standard error ---\n" << said;
    EXPECT_EQ(savedFiles(), before) << "a file was not left as it was";
    // Looked at again because the saves at the exit came after the first check.
    for (const std::string& name : namesInData())
        EXPECT_EQ(name.find(".tmp-"), std::string::npos) << "a temporary was left: " << name;
}
