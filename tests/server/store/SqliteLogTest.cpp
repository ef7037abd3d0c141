// The log's own sync: it reports a log it cannot sync rather than answering
// as if the batch were on the disk, and it follows a log made anew under
// the same name.
#include "server/store/SqliteLog.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

TEST(SqliteLog, SyncsTheLogItIsNamedAndSaysWhyNotWhenItCannot) {
    const std::filesystem::path folder = testsupport::scratchFolder("log");
    const std::string path = (folder / "scores.sqlite-wal").string();

    SqliteLog missing;
    missing.open(path);
    const std::string why = missing.sync();
    EXPECT_NE(why.find(path), std::string::npos) << why;
    EXPECT_NE(why.find("No such file"), std::string::npos) << why;

    std::ofstream(path) << "frames";
    EXPECT_EQ(missing.sync(), "") << "the log, once made, is found";

    SqliteLog log;
    log.open(path);
    EXPECT_EQ(log.sync(), "");
    std::filesystem::remove(path);
    EXPECT_NE(log.sync(), "") << "a log gone from its name is not reported synced";
    std::ofstream(path) << "new frames";
    EXPECT_EQ(log.sync(), "") << "the log made anew is the one synced";
}

} // namespace
