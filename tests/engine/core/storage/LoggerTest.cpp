#include "StorageTestSupport.h"
#include "engine/core/storage/DiskFile.h"
#include "engine/core/storage/Logger.h"
#include "platform/win32/WinTime.h"

#include <regex>
#include <sstream>

using namespace storagetest;

namespace {

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0, end;
    while ((end = text.find("\r\n", start)) != std::string::npos) {
        out.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    EXPECT_EQ(start, text.size()) << "text after the last CR LF";
    return out;
}

using LoggerTest = LogFolders;

} // namespace

TEST_F(LoggerTest, HeaderIdentifiesTheRunAndTheFirstLineHasNoTime) {
    Logger logger;
    EXPECT_EQ(logger.logPath, "./Tovmira.log");
    auto got = lines(readText(dir / "run" / "Tovmira.log"));
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0], "\tApplication: Tovmira version 2.90");
    const char* patterns[] = {
        "(\\+[0-9]+)?\tExecuting .+->.+->.+",
        "(\\+[0-9]+)?\tCurrent directory: .*/run",
        "(\\+[0-9]+)?\tLog file: \\./Tovmira\\.log",
        "(\\+[0-9]+)?\tLog date: [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}\\.[0-9]{2}\\.[0-9]{2} UTC",
    };
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(std::regex_match(got[i + 1], std::regex(patterns[i]))) << got[i + 1];
}

TEST_F(LoggerTest, EachLineCarriesTheMillisecondsSinceTheLineBefore) {
    Logger logger;
    // 1,500 ms after the previous line (a tick may pass during the call).
    logger.lastLineTime = timeGetTime() - 1500;
    logger.log("%s(): %s", "Test::late", "after a pause");
    // Within one millisecond: the tab alone. Retried until no tick passed.
    bool bSameMillisecond = false;
    for (int attempt = 0; attempt < 1000 && !bSameMillisecond; ++attempt) {
        DWORD before = timeGetTime();
        logger.lastLineTime = before;
        logger.log("%s", "same millisecond");
        bSameMillisecond = timeGetTime() == before;
    }
    ASSERT_TRUE(bSameMillisecond);
    // A clock that wrapped past 2^32 since the previous line.
    logger.lastLineTime = timeGetTime() + 0xFFFFFFFFu - 40000u; // 40,001 ms ago, across the wrap
    logger.log("%s", "across the wrap");

    // Every line is on the disk as soon as it is logged.
    auto got = lines(readText(dir / "run" / "Tovmira.log"));
    ASSERT_GE(got.size(), 8u);
    EXPECT_TRUE(std::regex_match(got[5], std::regex("\\+150[0-9]\tTest::late\\(\\): after a pause"))) << got[5];
    EXPECT_EQ(got[got.size() - 2], "\tsame millisecond");
    EXPECT_TRUE(std::regex_match(got.back(), std::regex("\\+400[0-9][0-9]\tacross the wrap"))) << got.back();
}

TEST_F(LoggerTest, MultiLineTextKeepsItsLineFeeds) {
    Logger logger;
    logger.log("%s", "one\n two");
    std::string text = readText(dir / "run" / "Tovmira.log");
    EXPECT_NE(text.find("one\n two\r\n"), std::string::npos);
}

TEST_F(LoggerTest, WithoutAWritableFolderNothingIsLoggedOrCopied) {
    // The current folder is gone, so ./Tovmira.log cannot be created.
    fs::create_directories(dir / "gone");
    fs::current_path(dir / "gone");
    fs::remove(dir / "gone");
    Logger logger;
    EXPECT_EQ(logger.pFile, nullptr);
    logger.log("%s", "lost");
    logger.saveCrashLog();
    fs::current_path(dir);
    EXPECT_FALSE(fs::exists(dir / "gone" / "Tovmira.log"));
    EXPECT_FALSE(fs::exists(dir / "appdata" / "2.90" / "crash.Tovmira.log"));
}

TEST_F(LoggerTest, CrashLogIsAByteCopyAndLaterLinesAreDropped) {
    Logger logger;
    logger.log("%s(): %s", "Test::last", "the last line");
    logger.saveCrashLog();
    EXPECT_EQ(logger.pFile, nullptr);
    logger.log("%s", "after the copy");
    auto log = readFile(dir / "run" / "Tovmira.log");
    auto crash = readFile(dir / "appdata" / "2.90" / "crash.Tovmira.log");
    EXPECT_EQ(crash, log);
    std::string text(log.begin(), log.end());
    EXPECT_NE(text.find("Test::last(): the last line\r\n"), std::string::npos);
    EXPECT_EQ(text.find("after the copy"), std::string::npos);
}
