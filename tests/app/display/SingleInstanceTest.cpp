// The program as separate processes: one copy per user, the close request of
// a second start, and a lock that a killed copy does not leave behind.
#include "support/ProgramProcess.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>

using namespace std::chrono_literals;
using testsupport::ProgramProcess;

namespace {

// A start whose standard error goes to a file, to read the refusal from.
std::function<void()> errorsTo(const std::filesystem::path& file) {
    return [file] { testsupport::standardErrorTo(file); };
}

class SingleInstance : public testing::Test {
protected:
    void SetUp() override { useDataFolder(testsupport::scratchFolder("instance")); }
    // The user's own data folder, as a player's start finds it, below root.
    void useDataFolder(const std::filesystem::path& root) {
        data = root;
        environment = {"XDG_DATA_HOME=" + data.string(), "SDL_AUDIODRIVER=dummy"};
        log = data / "Drovane" / "Tovmira" / "2.90" / "Tovmira.log";
    }
    // A first copy that has reached its game loop.
    std::unique_ptr<ProgramProcess> startRunning() {
        auto first = std::make_unique<ProgramProcess>(std::vector<std::string>{}, environment);
        EXPECT_TRUE(testsupport::waitForText(log, "Entering game loop.", 30s));
        return first;
    }
    std::filesystem::path data;
    std::filesystem::path log;
    std::vector<std::string> environment;
};

// A start from a terminal or a launcher while the game runs: the running
// copy is asked to bring its window to the front (the request itself is
// tried in StopChannel.ARaiseRequestReachesTheRunningCopyWithItsProcessId),
// the terminal hears which process it is, and the second copy ends with 0.
// The stop request closes the first cleanly, and its socket goes with it.
TEST_F(SingleInstance, SecondCopyRaisesTheFirstSaysSoAndTheStopRequestClosesItCleanly) {
    auto first = startRunning();
    const std::string window = "xdotool search --sync --onlyvisible --pid " + std::to_string(first->pid);
    ASSERT_EQ(std::system(("timeout 10 " + window + " >/dev/null 2>&1").c_str()), 0) << "no window";

    const std::filesystem::path errors = data / "second.txt";
    ProgramProcess second({}, environment, "tovmira", errorsTo(errors));
    ASSERT_TRUE(second.waitExit(5s));
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(testsupport::readWholeFile(errors),
              "Tovmira is already running (process " + std::to_string(first->pid) + ")\n");
    EXPECT_EQ(std::system(("timeout 10 " + window + " >/dev/null 2>&1").c_str()), 0) << "the window went away";
    EXPECT_FALSE(first->waitExit(200ms)) << "the first copy must go on";

    ProgramProcess stopper({"--x-U3stop-y"}, environment);
    ASSERT_TRUE(first->waitExit(20s));
    EXPECT_EQ(first->status, 0);
    ASSERT_TRUE(stopper.waitExit(10s));
    EXPECT_EQ(stopper.status, 0);
    EXPECT_NE(testsupport::readWholeFile(log).find("Done. Clean exit."), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(log.parent_path() / "tovmira.sock")) << "left behind at a clean exit";
}

TEST_F(SingleInstance, StopRequestWithoutARunningCopyEndsWithoutWaiting) {
    auto start = std::chrono::steady_clock::now();
    ProgramProcess stopper({"-U3stop"}, environment);
    ASSERT_TRUE(stopper.waitExit(5s));
    EXPECT_EQ(stopper.status, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
    EXPECT_FALSE(std::filesystem::exists(data / "Drovane")) << "nothing is created";
}

TEST_F(SingleInstance, AKilledCopyDoesNotBlockTheNextStart) {
    auto first = startRunning();
    first->kill9();
    std::filesystem::remove(log);
    auto again = startRunning();
    EXPECT_FALSE(again->waitExit(200ms));
    ProgramProcess stopper({"-U3stop"}, environment);
    ASSERT_TRUE(again->waitExit(20s));
    EXPECT_EQ(again->status, 0);
}

// Another local user can neither squat the name the lock once had (an
// abstract socket anyone may bind) nor take the lock file or the socket in
// the user's data folder: the game starts all the same.
TEST_F(SingleInstance, AnotherUserCannotStopTheGameFromStarting) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to run a process under another user id";
    // The other user's process must get as far as the data folder itself.
    testsupport::SharedScratchFolder shared;
    if (!shared.whyNot.empty())
        GTEST_SKIP() << "no folder another user can reach: " << shared.whyNot;
    useDataFolder(shared.path);
    const std::filesystem::path own = data / "Drovane" / "Tovmira" / "2.90";
    for (const auto& level : {data / "Drovane", data / "Drovane" / "Tovmira", own}) {
        std::filesystem::create_directory(level);
        std::filesystem::permissions(level, std::filesystem::perms::owner_all);
    }
    const std::string oldName = "tovmira-" + std::to_string(getuid());
    int toParent[2], toChild[2];
    ASSERT_EQ(pipe(toParent), 0);
    ASSERT_EQ(pipe(toChild), 0);
    pid_t squatter = fork();
    if (squatter == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        // 'a': holds the old name; 'l': took the lock; 's': bound the socket path.
        std::string got;
        int abstract = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        oldName.copy(address.sun_path + 1, sizeof address.sun_path - 2);
        if (bind(abstract, reinterpret_cast<sockaddr*>(&address),
                 socklen_t(offsetof(sockaddr_un, sun_path) + 1 + oldName.size())) == 0 &&
            listen(abstract, 8) == 0)
            got += 'a';
        int lock = open((own / "tovmira.lock").c_str(), O_RDWR | O_CREAT, 0666);
        if (lock >= 0 && flock(lock, LOCK_EX | LOCK_NB) == 0)
            got += 'l';
        int squat = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un path{};
        path.sun_family = AF_UNIX;
        (own / "tovmira.sock").string().copy(path.sun_path, sizeof path.sun_path - 1);
        if (bind(squat, reinterpret_cast<sockaddr*>(&path), sizeof path) == 0)
            got += 's';
        char byte = 0;
        if (write(toParent[1], got.c_str(), got.size() + 1) < 0 || read(toChild[0], &byte, 1) < 0)
            _exit(3);
        _exit(0);
    }
    close(toParent[1]);
    close(toChild[0]);
    char got[8] = {};
    ASSERT_GT(read(toParent[0], got, sizeof got), 0) << "the other user's process did not start";
    EXPECT_STREQ(got, "a") << "it holds the old name and nothing else";

    auto game = startRunning();
    EXPECT_FALSE(game->waitExit(200ms));
    ProgramProcess stopper({"-U3stop"}, environment);
    EXPECT_TRUE(game->waitExit(20s));
    EXPECT_EQ(game->status, 0);

    EXPECT_EQ(write(toChild[1], "x", 1), 1);
    int status = -1;
    EXPECT_EQ(waitpid(squatter, &status, 0), squatter);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    close(toParent[0]);
    close(toChild[1]);
}

// Another account made the data folder first, below a folder everyone may
// write to (its sticky bit keeps each user's folders their own), held a lock
// there and planted links at the names of the log and the crash log: the
// game refuses the folder by name and ends with an error, and writes nothing
// of theirs. The stop request refuses it too.
TEST_F(SingleInstance, ADataFolderMadeByAnotherUserIsRefusedByNameAndNothingOfTheirsChanges) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to make folders owned by another user id";
    const std::filesystem::path shared = data / "shared";
    std::filesystem::create_directory(shared);
    std::filesystem::permissions(shared, std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
    const std::filesystem::path theirs = shared / "Drovane" / "Tovmira" / "2.90";
    std::filesystem::create_directories(theirs);
    const std::filesystem::path victim = data / "victim";
    std::ofstream(victim) << "theirs";
    std::filesystem::create_symlink(victim, theirs / "Tovmira.log");
    std::filesystem::create_symlink(victim, theirs / "crash.Tovmira.log");
    int lock = open((theirs / "tovmira.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);
    for (const std::filesystem::path& p : {shared / "Drovane", shared / "Drovane" / "Tovmira", theirs,
                                           theirs / "tovmira.lock", theirs / "Tovmira.log",
                                           theirs / "crash.Tovmira.log"})
        ASSERT_EQ(lchown(p.c_str(), 65534, 65534), 0) << p;
    environment[0] = "XDG_DATA_HOME=" + shared.string();

    const std::string refusal = "The data folder " + theirs.string() + " cannot be used: " +
                                (shared / "Drovane").string() + " belongs to another user (user id 65534).\n";
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, std::vector<std::string>{"-U3stop"}}) {
        const std::filesystem::path errors = data / "errors.txt";
        ProgramProcess game(args, environment, "tovmira", errorsTo(errors));
        ASSERT_TRUE(game.waitExit(10s)) << args.size();
        EXPECT_EQ(game.status, 255) << args.size();
        EXPECT_EQ(testsupport::readWholeFile(errors), refusal) << args.size();
    }
    EXPECT_EQ(testsupport::readWholeFile(victim), "theirs");
    size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(theirs))
        entries += entry.exists() || entry.is_symlink();
    EXPECT_EQ(entries, 3u) << "nothing was added to their folder";
    close(lock);
}

// In the user's own data folder a lock file of another user is no sign of a
// running copy either: the start is refused with the file's name.
TEST_F(SingleInstance, ALockFileOfAnotherUserIsRefusedByName) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to make a file owned by another user id";
    const std::filesystem::path own = data / "Drovane" / "Tovmira" / "2.90";
    std::filesystem::create_directories(own);
    std::ofstream(own / "tovmira.lock").flush();
    ASSERT_EQ(chown((own / "tovmira.lock").c_str(), 65534, 65534), 0);
    const std::filesystem::path errors = data / "errors.txt";
    ProgramProcess game({}, environment, "tovmira", errorsTo(errors));
    ASSERT_TRUE(game.waitExit(10s));
    EXPECT_EQ(game.status, 255);
    EXPECT_EQ(testsupport::readWholeFile(errors), "The lock file " + (own / "tovmira.lock").string() +
                                                      " cannot be used: it belongs to another user (user id 65534).\n");
    EXPECT_FALSE(std::filesystem::exists(own / "Tovmira.log")) << "it never ran";
}

// A copy killed while it saved leaves the fresh file of that save behind;
// the next start removes those, says so, and leaves the rest of the folder.
TEST_F(SingleInstance, AStartRemovesTheLeftoversOfUnfinishedSavesAndKeepsItsLogPrivate) {
    const std::filesystem::path own = data / "Drovane" / "Tovmira" / "2.90";
    std::filesystem::create_directories(own);
    const std::vector<std::string> leftovers = {"Tovmira.cfg.tmp-a1B2c3", "Tovmira.hst.tmp-XyZ789",
                                                "Tovmira.pro.tmp-000aaa"};
    const std::vector<std::string> kept = {"Tovmira.log.tmp-abcdef", "notes.txt.tmp-abcdef", "Tovmira.hst.tmp-1"};
    for (const std::string& name : leftovers)
        std::ofstream(own / name) << "half a save";
    for (const std::string& name : kept)
        std::ofstream(own / name) << "kept";

    auto game = startRunning();
    for (const std::string& name : leftovers) {
        EXPECT_FALSE(std::filesystem::exists(own / name)) << name;
        // Logged once the engine's log is open, after its first frame.
        EXPECT_TRUE(testsupport::waitForText(
            log, "CMainApp::removeLeftovers(): Removed the leftover " + name + " of an unfinished save.", 10s))
            << name;
    }
    for (const std::string& name : kept)
        EXPECT_TRUE(std::filesystem::exists(own / name)) << name;
    EXPECT_EQ(std::filesystem::status(log).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    ProgramProcess stopper({"-U3stop"}, environment);
    ASSERT_TRUE(game->waitExit(20s));
    EXPECT_EQ(game->status, 0);
}

} // namespace
