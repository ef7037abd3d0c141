// The program as separate processes: one copy per user, the close request of
// a second start, and a lock that a killed copy does not leave behind.
#include "support/ProgramProcess.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>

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

} // namespace
