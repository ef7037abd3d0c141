// The real program and its data folder: the folder opened at the start is the
// one every file of the run goes to, even when a folder above it is renamed
// and replaced while the game runs; and with no home in the environment, the
// password database's home holds everything of the run, the lock and the
// socket among them, whatever folder the program was started from. A home
// that only the user's private group may write to starts; another user's
// link in a shared folder with the sticky bit refuses the start by name.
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
#include <memory>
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

// The program run by a throwaway account (the tests run as root), from a
// copy of the program's folder that the account can reach (the build folder
// may lie in a private one), with a home and a shared folder the test lays
// out. Each run's standard error lands in a file of its own.
class AccountsRun : public testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0)
            GTEST_SKIP() << "needs root to make an account whose home and folders the test chooses (the walk's "
                            "rules are tried in Folders.* and Walk*)";
        shared = std::make_unique<testsupport::SharedScratchFolder>();
        if (!shared->whyNot.empty())
            GTEST_SKIP() << "no folder another user can reach: " << shared->whyNot;
        home = shared->path / "home";
        fs::create_directories(home);
        account = std::make_unique<testsupport::ThrowawayAccount>(home);
        if (account->uid < 0)
            GTEST_SKIP() << "no account to run the program as: " << account->whyNot;
        ASSERT_NO_FATAL_FAILURE(own(home, 0700));
        program = shared->path / "bin";
        fs::create_directories(program);
        for (const char* name : {"tovmira", "Tovmira.dat", "Tovmira.cfg.static", "Tovmira-icon.bmp", "readme.htm"})
            fs::copy_file(fs::path(TOV_BIN_DIR) / name, program / name);
        fs::permissions(program, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
    }
    void TearDown() override {
        account.reset();
        shared.reset();
    }

    // Gives path to the account, with the mode and its private group.
    void own(const fs::path& path, mode_t mode) const {
        ASSERT_EQ(lchown(path.c_str(), static_cast<uid_t>(account->uid), static_cast<gid_t>(account->gid)), 0);
        if (!fs::is_symlink(path)) {
            ASSERT_EQ(chmod(path.c_str(), mode), 0);
        }
    }

    // The program as the account, with the variables given set and HOME,
    // XDG_DATA_HOME and U3_APP_DATA_PATH otherwise unset; standard error in
    // the file named.
    std::unique_ptr<ProgramProcess> run(const std::vector<std::string>& args, const std::vector<std::string>& set,
                                        const std::string& errorName) const {
        const int uid = account->uid;
        const int gid = account->gid;
        const fs::path errorFile = shared->path / errorName;
        std::vector<std::string> environment = {"SDL_AUDIODRIVER=dummy", "MESA_SHADER_CACHE_DISABLE=true"};
        environment.insert(environment.end(), set.begin(), set.end());
        return std::make_unique<ProgramProcess>(
            args, environment, "tovmira",
            [uid, gid, errorFile, set] {
                testsupport::standardErrorTo(errorFile);
                for (const char* name : {"HOME", "XDG_DATA_HOME", "U3_APP_DATA_PATH", "XAUTHORITY"}) {
                    bool bSet = false;
                    for (const std::string& entry : set)
                        bSet = bSet || entry.rfind(std::string(name) + "=", 0) == 0;
                    if (!bSet)
                        unsetenv(name);
                }
                if (setgroups(0, nullptr) != 0 || setgid(static_cast<gid_t>(gid)) != 0 ||
                    setuid(static_cast<uid_t>(uid)) != 0)
                    _exit(2);
            },
            program.string());
    }
    std::string said(const std::string& errorName) const {
        return testsupport::readWholeFile(shared->path / errorName);
    }

    // Starts the program with the variables given, waits for its game loop
    // in the data folder and quits it as a second start does: a clean run
    // that says nothing.
    void startAndQuit(const std::vector<std::string>& set, const fs::path& folder) const {
        std::unique_ptr<ProgramProcess> game = run({}, set, "errors.txt");
        ASSERT_TRUE(testsupport::waitForText(folder / "Tovmira.log", "Entering game loop.", 60s))
            << said("errors.txt");
        EXPECT_TRUE(fs::is_socket(folder / "tovmira.sock")) << "the socket is beside the lock";
        std::unique_ptr<ProgramProcess> stopper = run({"-U3stop"}, set, "stopper.txt");
        ASSERT_TRUE(game->waitExit(30s));
        EXPECT_EQ(game->status, 0);
        ASSERT_TRUE(stopper->waitExit(10s));
        EXPECT_EQ(stopper->status, 0);
        for (const char* name : RUN_FILES) {
            struct stat st {};
            EXPECT_EQ(lstat((folder / name).c_str(), &st), 0) << name;
            EXPECT_EQ(st.st_uid, static_cast<uid_t>(account->uid)) << name;
        }
        EXPECT_FALSE(fs::exists(folder / "tovmira.sock")) << "left behind at a clean exit";
        EXPECT_EQ(said("errors.txt"), "") << "a clean run says nothing";
    }

    std::unique_ptr<testsupport::SharedScratchFolder> shared;
    std::unique_ptr<testsupport::ThrowawayAccount> account;
    fs::path home, program;
};

// Neither HOME nor XDG_DATA_HOME set, started from the program's folder: the
// home is the password database's, and the log, configuration, records,
// lock and socket are all in the one data folder below it; the program's
// folder gets none of them, and the socket goes at the exit.
TEST_F(AccountsRun, WithoutAHomeInTheEnvironmentEverythingLiesInThePasswordDatabasesHome) {
    ASSERT_NO_FATAL_FAILURE(startAndQuit({}, home / ".local/share/Drovane/Tovmira/2.90"));
    for (const char* name : RUN_FILES)
        EXPECT_FALSE(fs::exists(program / name)) << name << " in the program's folder";
    EXPECT_FALSE(fs::exists(program / "tovmira.sock"));
}

// A user whose umask is 002 has a home and a ~/.local of mode 0775 with
// their own private group: that is still the user's alone, and the game
// starts there.
TEST_F(AccountsRun, AHomeOnlyTheUsersPrivateGroupMayWriteToStarts) {
    ASSERT_NO_FATAL_FAILURE(own(home, 0775));
    fs::create_directories(home / ".local/share");
    ASSERT_NO_FATAL_FAILURE(own(home / ".local", 0775));
    ASSERT_NO_FATAL_FAILURE(own(home / ".local/share", 0775));
    ASSERT_NO_FATAL_FAILURE(startAndQuit({"HOME=" + home.string()}, home / ".local/share/Drovane/Tovmira/2.90"));
}

// Another user made a link in a shared folder with the sticky bit (as /tmp
// is) to a folder of the user's, and the user started with XDG_DATA_HOME
// there: the other user could point it elsewhere while the game runs, or
// between starts, and so choose where the data folder goes. The start is
// refused by name with status 255, and nothing is made in either folder
// the link named.
TEST_F(AccountsRun, AnotherUsersLinkInAStickyFolderRefusesTheStartByName) {
    const fs::path sticky = shared->path / "tmp";
    fs::create_directory(sticky);
    ASSERT_EQ(chmod(sticky.c_str(), 01777), 0);
    const fs::path first = shared->path / "first", second = shared->path / "second";
    for (const fs::path& folder : {first, second}) {
        fs::create_directory(folder);
        ASSERT_NO_FATAL_FAILURE(own(folder, 0700));
    }
    const fs::path link = sticky / "x";
    const std::string line = "The data folder " + (link / "Drovane/Tovmira/2.90").string() + " cannot be used: " +
                             link.string() +
                             " is a symbolic link of another user (user id 65534) in a folder shared with the "
                             "sticky bit.\n";
    for (const fs::path& target : {first, second}) {
        fs::remove(link);
        fs::create_directory_symlink(target, link);
        ASSERT_EQ(lchown(link.c_str(), 65534, 65534), 0);
        std::unique_ptr<ProgramProcess> game = run({}, {"XDG_DATA_HOME=" + link.string()}, "errors.txt");
        ASSERT_TRUE(game->waitExit(30s));
        EXPECT_EQ(game->status, 255) << target;
        EXPECT_EQ(said("errors.txt"), line) << target;
    }
    EXPECT_TRUE(fs::is_empty(first));
    EXPECT_TRUE(fs::is_empty(second));

    // The user's own link there is theirs to point anywhere.
    fs::remove(link);
    fs::create_directory_symlink(first, link);
    ASSERT_NO_FATAL_FAILURE(own(link, 0));
    ASSERT_NO_FATAL_FAILURE(startAndQuit({"XDG_DATA_HOME=" + link.string()}, first / "Drovane/Tovmira/2.90"));
}

} // namespace
