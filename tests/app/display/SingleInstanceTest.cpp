// The program as separate processes: one copy per user, the close request of
// a second start, and a lock that a killed copy does not leave behind.
#include "support/ProgramProcess.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>

using namespace std::chrono_literals;
using testsupport::ProgramProcess;

namespace {

class SingleInstance : public testing::Test {
protected:
    void SetUp() override {
        data = testsupport::scratchFolder("instance");
        // The user's own data folder, as a player's start finds it.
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

TEST_F(SingleInstance, SecondCopyEndsAtOnceAndStopRequestClosesTheFirstCleanly) {
    auto first = startRunning();

    ProgramProcess second({}, environment);
    ASSERT_TRUE(second.waitExit(5s));
    EXPECT_EQ(second.status, 0);
    EXPECT_FALSE(first->waitExit(200ms)) << "the first copy must go on";

    ProgramProcess stopper({"--x-U3stop-y"}, environment);
    ASSERT_TRUE(first->waitExit(20s));
    EXPECT_EQ(first->status, 0);
    ASSERT_TRUE(stopper.waitExit(10s));
    EXPECT_EQ(stopper.status, 0);
    EXPECT_NE(testsupport::readWholeFile(log).find("Done. Clean exit."), std::string::npos);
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

} // namespace
