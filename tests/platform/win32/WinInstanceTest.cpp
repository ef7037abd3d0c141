// The stop channel of the one-copy lock, driven by real socket peers: idle
// connections cost the frame nothing and cannot turn a close request away,
// and only the same user's request closes the program.
#include "platform/win32/WinInstance.h"

#include "support/ScratchFolder.h"
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class StopChannel : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        folder = testsupport::scratchFolder("instance");
        ASSERT_TRUE(acquireSingleInstance(folder.string(), "tovmira"));
        ASSERT_TRUE(fs::exists(folder / "tovmira.sock"));
    }
    void TearDown() override {
        for (int peer : peers)
            close(peer);
        releaseSingleInstance();
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }

    // A peer connected to the channel; -1 when it could not connect. The
    // scratch folder's path is longer than a socket address holds, so the
    // socket is reached through a descriptor of its folder.
    int connectPeer() const {
        int folderFd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = "/proc/self/fd/" + std::to_string(folderFd) + "/tovmira.sock";
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool bConnected = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        close(folderFd);
        if (!bConnected) {
            close(s);
            return -1;
        }
        return s;
    }
    // A connected peer that sends nothing.
    int connectSilently() {
        int s = connectPeer();
        EXPECT_GE(s, 0);
        peers.push_back(s);
        return s;
    }

    static bool quitPosted() {
        SDL_PumpEvents();
        return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0;
    }

    fs::path folder;
    std::vector<int> peers;
};

} // namespace

TEST_F(StopChannel, PollWithEightSilentPeersReturnsAtOnceAndACloseRequestStillGetsThrough) {
    for (int i = 0; i < 8; ++i)
        connectSilently();
    for (int round = 0; round < 3; ++round) {
        auto start = std::chrono::steady_clock::now();
        pollCloseRequests();
        EXPECT_LT(std::chrono::steady_clock::now() - start, 20ms) << "round " << round;
    }
    EXPECT_FALSE(quitPosted());

    // The request of a second start, sent while the idle peers still wait.
    EXPECT_TRUE(postCloseToRunningInstance(folder.string(), "tovmira"));
    pollCloseRequests();
    EXPECT_TRUE(quitPosted());
}

namespace {
int raised = 0;
void countRaise() { ++raised; }
} // namespace

// A later start asks the running copy to come to the front: the copy hears
// it, does not close, and the start learns the copy's process id (from the
// socket, or from the lock file when nobody answers). The current folder
// is the same before and after, though the socket is reached by its short
// name from its folder.
TEST_F(StopChannel, ARaiseRequestReachesTheRunningCopyWithItsProcessId) {
    const fs::path current = fs::current_path();
    long process = 0;
    EXPECT_TRUE(postToRunningInstance(folder.string(), "tovmira", InstanceRequest::Raise, &process));
    EXPECT_EQ(process, getpid());
    EXPECT_EQ(fs::current_path(), current);
    raised = 0;
    pollCloseRequests(countRaise);
    EXPECT_EQ(raised, 1);
    EXPECT_FALSE(quitPosted());
    EXPECT_EQ(lockHolderProcess(folder.string(), "tovmira"), getpid());
    EXPECT_EQ(lockHolderProcess((folder / "none").string(), "tovmira"), 0);

    // At exit the socket goes; the lock file stays for the next start.
    releaseSingleInstance();
    EXPECT_FALSE(fs::exists(folder / "tovmira.sock"));
    EXPECT_TRUE(fs::exists(folder / "tovmira.lock"));
    EXPECT_FALSE(postToRunningInstance(folder.string(), "tovmira", InstanceRequest::Raise, &process));
    ASSERT_TRUE(acquireSingleInstance(folder.string(), "tovmira"));
}

TEST(StopRequestWords, OnlyTheTwoWordsAndTheirBeginningsCount) {
    const struct {
        const char* received;
        StopRequest request;
    } cases[] = {
        {"close", StopRequest::Close}, {"closer", StopRequest::Close}, {"raise", StopRequest::Raise},
        {"rai", StopRequest::NotYet},  {"c", StopRequest::NotYet},     {"", StopRequest::Refused},
        {"rclose", StopRequest::Refused}, {"raisE", StopRequest::Refused},
    };
    for (const auto& c : cases)
        EXPECT_EQ(classifyStopRequest(c.received, std::strlen(c.received)), c.request) << c.received;
}

TEST_F(StopChannel, APeerThatSendsSomethingElseIsDroppedWithoutClosing) {
    int peer = connectSilently();
    ASSERT_EQ(send(peer, "clean", 5, MSG_NOSIGNAL), 5);
    pollCloseRequests();
    EXPECT_FALSE(quitPosted());
    char byte;
    const ssize_t got = recv(peer, &byte, 1, MSG_DONTWAIT);
    EXPECT_TRUE(got == 0 || (got < 0 && errno == ECONNRESET)) << "closed by the program, not " << got;
}

// The data folder is private, but should another user reach the socket (a
// folder opened up by hand), its request is still refused.
TEST_F(StopChannel, AnotherUsersRequestDoesNotClose) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to run a peer under another user id";
    // The peer must reach the socket, which the scratch area below the
    // checkout may not let it do: the channel moves to a folder it can pass.
    testsupport::SharedScratchFolder shared;
    if (!shared.whyNot.empty())
        GTEST_SKIP() << "no folder another user can reach: " << shared.whyNot;
    releaseSingleInstance();
    folder = shared.path;
    ASSERT_TRUE(acquireSingleInstance(folder.string(), "tovmira"));
    fs::permissions(folder / "tovmira.sock", fs::perms::all);
    int toParent[2], toChild[2];
    ASSERT_EQ(pipe(toParent), 0);
    ASSERT_EQ(pipe(toChild), 0);
    pid_t child = fork();
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        int s = connectPeer();
        if (s < 0 || send(s, "close", 5, MSG_NOSIGNAL) != 5)
            _exit(3);
        char byte = 0;
        // Holds the connection until the program has looked at it.
        if (write(toParent[1], "x", 1) != 1 || read(toChild[0], &byte, 1) != 1)
            _exit(4);
        _exit(0);
    }
    close(toParent[1]);
    close(toChild[0]);
    char byte = 0;
    ASSERT_EQ(read(toParent[0], &byte, 1), 1) << "the peer did not connect";
    pollCloseRequests();
    EXPECT_FALSE(quitPosted());
    ASSERT_EQ(write(toChild[1], "x", 1), 1);
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    close(toParent[0]);
    close(toChild[1]);
}

namespace {

std::string readAll(const fs::path& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::string text;
    if (!f)
        return text;
    char buffer[256];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        text.append(buffer, got);
    std::fclose(f);
    return text;
}

} // namespace

// What lies at the lock's name but is not this user's lock file says nothing
// about a running copy: the start is refused with the file's name and what
// is wrong with it, and nothing planted there is written through.
TEST(SingleInstanceLock, WhatIsNotThisUsersLockFileIsRefusedByName) {
    const fs::path folder = testsupport::scratchFolder("lock");
    { std::FILE* f = std::fopen((folder / "victim").c_str(), "wb"); std::fputs("keep", f); std::fclose(f); }
    struct Case {
        const char* label;
        void (*plant)(const fs::path& lock, const fs::path& victim);
        const char* reason;
    };
    std::vector<Case> cases = {
        {"a link", [](const fs::path& lock, const fs::path& victim) { fs::create_symlink(victim, lock); },
         "it is a symbolic link"},
        {"a folder", [](const fs::path& lock, const fs::path&) { fs::create_directory(lock); },
         "it is not a regular file"},
        {"a pipe", [](const fs::path& lock, const fs::path&) { ASSERT_EQ(mkfifo(lock.c_str(), 0600), 0); },
         "it is not a regular file"},
    };
    if (geteuid() == 0)
        cases.push_back({"another user's file",
                         [](const fs::path& lock, const fs::path&) {
                             std::FILE* f = std::fopen(lock.c_str(), "wb");
                             std::fclose(f);
                             ASSERT_EQ(chown(lock.c_str(), 65534, 65534), 0);
                         },
                         "it belongs to another user (user id 65534)"});
    for (const Case& c : cases) {
        const fs::path lock = folder / "tovmira.lock";
        fs::remove_all(lock);
        c.plant(lock, folder / "victim");
        std::string refusal;
        EXPECT_FALSE(acquireSingleInstance(folder.string(), "tovmira", &refusal)) << c.label;
        EXPECT_EQ(refusal, "The lock file " + lock.string() + " cannot be used: " + c.reason + ".") << c.label;
        EXPECT_FALSE(fs::exists(folder / "tovmira.sock")) << c.label;
        releaseSingleInstance();
    }
    EXPECT_EQ(readAll(folder / "victim"), "keep");

    // A lock file of this user that no copy holds is taken as it is.
    fs::remove_all(folder / "tovmira.lock");
    { std::FILE* f = std::fopen((folder / "tovmira.lock").c_str(), "wb"); std::fclose(f); }
    std::string refusal = "unset";
    EXPECT_TRUE(acquireSingleInstance(folder.string(), "tovmira", &refusal));
    EXPECT_EQ(refusal, "");
    releaseSingleInstance();
}

// A stop request goes only to this user's own socket: anything else at its
// name is refused by name rather than taken for "no copy runs".
TEST(SingleInstanceLock, AStopRequestTrustsOnlyThisUsersSocket) {
    const fs::path folder = testsupport::scratchFolder("stop");
    const fs::path socketPath = folder / "tovmira.sock";
    std::string refusal = "unset";
    EXPECT_FALSE(postCloseToRunningInstance(folder.string(), "tovmira", &refusal));
    EXPECT_EQ(refusal, "") << "nothing there: no copy runs";

    { std::FILE* f = std::fopen(socketPath.c_str(), "wb"); std::fclose(f); }
    EXPECT_FALSE(postCloseToRunningInstance(folder.string(), "tovmira", &refusal));
    EXPECT_EQ(refusal, "The stop socket " + socketPath.string() + " cannot be used: it is not a socket.");

    if (geteuid() != 0)
        return;
    // Another user's listener at the name (bound here, then handed over).
    fs::remove(socketPath);
    int folderFd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ("/proc/self/fd/" + std::to_string(folderFd) + "/tovmira.sock").copy(address.sun_path, sizeof address.sun_path - 1);
    int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(s, 1), 0);
    close(folderFd);
    ASSERT_EQ(lchown(socketPath.c_str(), 65534, 65534), 0);
    EXPECT_FALSE(postCloseToRunningInstance(folder.string(), "tovmira", &refusal));
    EXPECT_EQ(refusal,
              "The stop socket " + socketPath.string() + " cannot be used: it belongs to another user (user id 65534).");
    close(s);
}
