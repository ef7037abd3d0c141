#pragma once
// A running tovmira-server on a data folder of the test's own, with the
// game's record maker at hand. A test that cannot run a server here skips
// with the reason.
#include "support/GameRecord.h"
#include "support/ServerProcess.h"

#include "server/process/GameClient.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>

namespace servertest {

class ServerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        if (!data.whyNot.empty())
            GTEST_SKIP() << data.whyNot;
    }

    // Starts the server with the arguments; fails the test when it does not come up.
    testsupport::ServerProcess& start(const std::vector<std::string>& args = {}, const std::string& host = "127.0.0.1") {
        server = std::make_unique<testsupport::ServerProcess>(data, args, host);
        EXPECT_TRUE(server->started()) << server->output();
        return *server;
    }

    std::string host() const { return server->host(); }
    std::string folder() const { return data.folder.string(); }

    testsupport::ServerData data;
    std::unique_ptr<testsupport::ServerProcess> server;
};

} // namespace servertest
