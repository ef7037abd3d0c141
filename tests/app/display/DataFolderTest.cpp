// The real program and its data folder: the folder opened at the start is the
// one every file of the run goes to, even when a folder above it is renamed
// and replaced while the game runs; and with no home in the environment, the
// password database's home holds everything of the run, the lock and the
// socket among them, whatever folder the program was started from.
#include "support/ProgramProcess.h"
#include "support/ScratchFolder.h"
#include "support/ThrowawayAccount.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;
using testsupport::ProgramProcess;
namespace fs = std::filesystem;

namespace {

// The files of a run that reached its game loop and quit cleanly.
const char* const RUN_FILES[] = {"Tovmira.log", "Tovmira.cfg", "Tovmira.hst", "Tovmira.pro", "tovmira.lock"};

std::vector<fs::path> filesBelow(const fs::path& root) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (!entry.is_directory())
            found.push_back(entry.path());
    return found;
}

// Another account renamed a folder above the data folder while the game ran
// and put a tree open to everybody in its place, under the same names: the
// saves at the exit still go into the folder opened at the start (now under
// the new name), and nothing goes into the replacement. Done here with the
// user's own home, which needs no second account.
TEST(DataFolderOfARun, AFolderAboveRenamedDuringTheRunKeepsTheSavesInTheFolderOpenedAtStart) {
    const fs::path scratch = testsupport::scratchFolder("renamed");
    const fs::path home = scratch / "home";
    fs::create_directories(home);
    fs::permissions(home, fs::perms::owner_all, fs::perm_options::replace);
    const std::vector<std::string> environment = {"HOME=" + home.string(), "SDL_AUDIODRIVER=dummy"};
    const fs::path log = home / ".local/share/Drovane/Tovmira/2.90/Tovmira.log";

    ProgramProcess game({}, environment);
    ASSERT_TRUE(testsupport::waitForText(log, "Entering game loop.", 60s)) << testsupport::readWholeFile(log);
    // The first run's files are made at the exit; none is there yet.
    ASSERT_FALSE(fs::exists(log.parent_path() / "Tovmira.cfg"));

    fs::rename(home / ".local", home / ".local-moved");
    const fs::path replacement = home / ".local/share/Drovane/Tovmira/2.90";
    fs::create_directories(replacement);
    for (fs::path p = replacement; p != home; p = p.parent_path())
        fs::permissions(p, fs::perms::all, fs::perm_options::replace);

    // The stop request finds the running copy's socket in its folder, under
    // the name that folder has now.
    ProgramProcess stopper({"-U3stop"}, {"XDG_DATA_HOME=" + (home / ".local-moved/share").string()});
    ASSERT_TRUE(game.waitExit(30s));
    EXPECT_EQ(game.status, 0);
    ASSERT_TRUE(stopper.waitExit(10s));

    const fs::path held = home / ".local-moved/share/Drovane/Tovmira/2.90";
    for (const char* name : RUN_FILES)
        EXPECT_TRUE(fs::is_regular_file(held / name)) << name << " is not in the folder opened at the start";
    EXPECT_NE(testsupport::readWholeFile(held / "Tovmira.log").find("Done. Clean exit."), std::string::npos);
    EXPECT_FALSE(fs::exists(held / "tovmira.sock")) << "the socket is removed at a clean exit";
    EXPECT_EQ(filesBelow(home / ".local"), std::vector<fs::path>{}) << "something went into the replacement";
}

// Neither HOME nor XDG_DATA_HOME set, started from the program's folder: the
// home is the password database's, and the log, configuration, records,
// lock and socket are all in the one data folder below it; the program's
// folder gets none of them, and the socket goes at the exit. Needs an account
// whose home the test chooses.
TEST(DataFolderOfARun, WithoutAHomeInTheEnvironmentEverythingLiesInThePasswordDatabasesHome) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to make an account whose home the test chooses (the folder lookup without a "
                        "home is tried in Folders.ApplicationDataFolderFollowsTheEnvironment)";
    testsupport::SharedScratchFolder shared;
    if (!shared.whyNot.empty())
        GTEST_SKIP() << "no folder another user can reach: " << shared.whyNot;
    const fs::path home = shared.path / "home";
    fs::create_directories(home);
    testsupport::ThrowawayAccount account(home);
    if (account.uid < 0)
        GTEST_SKIP() << "no account to run the program as: " << account.whyNot;
    ASSERT_EQ(chown(home.c_str(), static_cast<uid_t>(account.uid), static_cast<gid_t>(account.gid)), 0);
    fs::permissions(home, fs::perms::owner_all, fs::perm_options::replace);

    const int uid = account.uid;
    const int gid = account.gid;
    const fs::path errors = shared.path / "errors.txt";
    auto asTheAccount = [uid, gid](const fs::path& errorFile) {
        return [uid, gid, errorFile] {
            int fd = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (fd >= 0)
                dup2(fd, 2);
            for (const char* name : {"HOME", "XDG_DATA_HOME", "U3_APP_DATA_PATH", "XAUTHORITY"})
                unsetenv(name);
            if (setgroups(0, nullptr) != 0 || setgid(static_cast<gid_t>(gid)) != 0 ||
                setuid(static_cast<uid_t>(uid)) != 0)
                _exit(2);
        };
    };
    const std::vector<std::string> environment = {"SDL_AUDIODRIVER=dummy", "MESA_SHADER_CACHE_DISABLE=true"};
    const fs::path folder = home / ".local/share/Drovane/Tovmira/2.90";
    // The account may not reach the build folder (a checkout in a private
    // folder), so it runs a copy of the program's folder in the shared one.
    const fs::path program = shared.path / "bin";
    fs::create_directories(program);
    for (const char* name : {"tovmira", "Tovmira.dat", "Tovmira.cfg.static", "Tovmira-icon.bmp", "readme.htm"})
        fs::copy_file(fs::path(TOV_BIN_DIR) / name, program / name);
    fs::permissions(program, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);

    ProgramProcess game({}, environment, "tovmira", asTheAccount(errors), program);
    ASSERT_TRUE(testsupport::waitForText(folder / "Tovmira.log", "Entering game loop.", 60s))
        << testsupport::readWholeFile(errors);
    EXPECT_TRUE(fs::is_socket(folder / "tovmira.sock")) << "the socket is beside the lock";
    ProgramProcess stopper({"-U3stop"}, environment, "tovmira", asTheAccount(shared.path / "stopper.txt"), program);
    ASSERT_TRUE(game.waitExit(30s));
    EXPECT_EQ(game.status, 0);
    ASSERT_TRUE(stopper.waitExit(10s));
    EXPECT_EQ(stopper.status, 0);

    for (const char* name : RUN_FILES) {
        struct stat st {};
        EXPECT_EQ(lstat((folder / name).c_str(), &st), 0) << name;
        EXPECT_EQ(st.st_uid, static_cast<uid_t>(uid)) << name;
    }
    EXPECT_FALSE(fs::exists(folder / "tovmira.sock")) << "left behind at a clean exit";
    for (const char* name : RUN_FILES)
        EXPECT_FALSE(fs::exists(program / name)) << name << " in the program's folder";
    EXPECT_FALSE(fs::exists(program / "tovmira.sock"));
    EXPECT_EQ(testsupport::readWholeFile(errors), "") << "a clean run says nothing";
}

} // namespace
