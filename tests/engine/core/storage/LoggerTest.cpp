/*
 * Runs a real Logger in a scratch folder and judges it by the files it leaves, by its standard
 * error and by its public fields. The fixture sets the environment and the current folder before a
 * test body starts, and this must come first because the expected paths depend on both. Several
 * tests read the log back while the logger is still open, so they also rely on lines reaching the
 * disk without a close. saveCrashLog ends logging for its instance, so the tests call it last or
 * follow it only with a line that must be lost.
 */
#include "StorageTestSupport.h"
#include "engine/core/storage/DiskFile.h"
#include "engine/core/storage/Logger.h"
#include "platform/win32/WinTime.h"

#include <regex>
#include <sstream>

using namespace storagetest;

namespace {

// Splits at CR LF only, so a bare line feed stays inside its element. "a\r\nb\r\n" gives {"a",
// "b"} and leaves start at 6, the size of the text. A tail without CR LF fails the test but is not
// returned; empty text gives no lines and no failure.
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
    EXPECT_EQ(logger.logPath, (dir / "appdata/2.90/Tovmira.log").string());
    auto got = lines(readText(logger.logPath));
    // Has to be fatal, because the loop below indexes up to got[4].
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0], "\tApplication: Tovmira version 2.90");
    const char* patterns[] = {
        "(\\+[0-9]+)?\tExecuting .+->.+->.+",
        "(\\+[0-9]+)?\tCurrent directory: .*/run",
        "(\\+[0-9]+)?\tLog file: .*/appdata/2\\.90/Tovmira\\.log",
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
    // An attempt during which the clock ticks proves nothing but still leaves its line in the log,
    // so the number of lines varies from run to run.
    for (int attempt = 0; attempt < 1000 && !bSameMillisecond; ++attempt) {
        DWORD before = timeGetTime();
        logger.lastLineTime = before;
        logger.log("%s", "same millisecond");
        // Equal readings before and after the call mean that the logger saw the same time too, so
        // the difference it worked with was 0.
        bSameMillisecond = timeGetTime() == before;
    }
    ASSERT_TRUE(bSameMillisecond);
    // A clock that wrapped past 2^32 since the previous line.
    logger.lastLineTime = timeGetTime() + 0xFFFFFFFFu - 40000u; // 40,001 ms ago, across the wrap
    // DWORD arithmetic is modulo 2^32: adding 0xFFFFFFFF and taking off 40000 is the same as
    // subtracting 40001. An unsigned difference therefore comes out as 40001 even when the stored
    // time is the larger number.
    logger.log("%s", "across the wrap");

    // Every line is on the disk as soon as it is logged.
    auto got = lines(readText(dir / "appdata" / "2.90" / "Tovmira.log"));
    // Five header lines, the late line, at least one retry and the last line make 8. The retries
    // are why the later checks count from the back.
    ASSERT_GE(got.size(), 8u);
    // The pattern takes 1500 to 1509, which leaves up to 9 ms between setting lastLineTime and the
    // logger reading the clock.
    EXPECT_TRUE(std::regex_match(got[5], std::regex("\\+150[0-9]\tTest::late\\(\\): after a pause"))) << got[5];
    EXPECT_EQ(got[got.size() - 2], "\tsame millisecond");
    EXPECT_TRUE(std::regex_match(got.back(), std::regex("\\+400[0-9][0-9]\tacross the wrap"))) << got.back();
}

TEST_F(LoggerTest, MultiLineTextKeepsItsLineFeeds) {
    Logger logger;
    logger.log("%s", "one\n two");
    std::string text = readText(dir / "appdata" / "2.90" / "Tovmira.log");
    // Only the end of the entry gets CR LF; a line feed inside the text must not be turned into
    // one.
    EXPECT_NE(text.find("one\n two\r\n"), std::string::npos);
}

// What lies at the log's name but is not a file of the user's is never
// written: the start says so once on standard error, and nothing is logged
// or copied.
TEST_F(LoggerTest, ALogThatIsNotAFileOfTheUsersIsNotWrittenAndTheStartSaysSo) {
    const fs::path folder = dir / "appdata" / "2.90";
    fs::create_directories(folder);
    writeText(dir / "victim", "theirs");
    struct Case {
        const char* label;
        void (*plant)(const fs::path& log, const fs::path& victim);
        const char* why;
    } cases[] = {
        {"a link", [](const fs::path& log, const fs::path& victim) { fs::create_symlink(victim, log); },
         "is a symbolic link"},
        {"a folder", [](const fs::path& log, const fs::path&) { fs::create_directory(log); }, "is not a regular file"},
    };
    for (const Case& c : cases) {
        // Clears what the case before planted. On a link this removes the link and not its target,
        // so the victim file survives for the check at the end.
        fs::remove_all(folder / "Tovmira.log");
        c.plant(folder / "Tovmira.log", dir / "victim");
        // Capturing starts before the constructor, which prints the message, and ends after the
        // destructor. Comparing the whole output shows that log and saveCrashLog add no second
        // message.
        testing::internal::CaptureStderr();
        {
            Logger logger;
            EXPECT_EQ(logger.pFile, nullptr) << c.label;
            logger.log("%s", "lost");
            logger.saveCrashLog();
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "The log file " + (folder / "Tovmira.log").string() + " " + c.why + ": it is not written.\n")
            << c.label;
        EXPECT_FALSE(fs::exists(folder / "crash.Tovmira.log")) << c.label;
    }
    EXPECT_EQ(readText(dir / "victim"), "theirs");
}

// A log or crash file of the user's left open to others (an older build, a
// copy by hand) is made private at the start, each with a line; a crash file
// that is a link is named once on standard error and never written.
TEST_F(LoggerTest, LooseModesAreTightenedAndALinkedCrashFileIsNamed) {
    const fs::path folder = dir / "appdata" / "2.90";
    fs::create_directories(folder);
    writeText(folder / "Tovmira.log", "old log");
    writeText(folder / "crash.Tovmira.log", "old crash log");
    fs::permissions(folder / "Tovmira.log", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                                fs::perms::others_read);
    fs::permissions(folder / "crash.Tovmira.log", fs::perms::owner_read | fs::perms::owner_write |
                                                      fs::perms::group_read | fs::perms::group_write);
    writeText(dir / "victim", "theirs");
    fs::create_symlink(dir / "victim", folder / "crash.Tovmira.jpg");
    testing::internal::CaptureStderr();
    std::string text;
    {
        Logger logger;
        // A linked crash file does not stop the log itself, unlike a linked log file.
        ASSERT_NE(logger.pFile, nullptr);
        logger.saveCrashLog();
    }
    // The whole output is compared, so the two mode changes must appear in the log alone.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "The crash file " + (folder / "crash.Tovmira.jpg").string() + " is a symbolic link: it is not written.\n");
    // Checked after saveCrashLog has run, so the copy must leave the crash file at 0600 as well.
    for (const char* name : {"Tovmira.log", "crash.Tovmira.log"})
        EXPECT_EQ(fs::status(folder / name).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write)
            << name;
    text = readText(folder / "Tovmira.log");
    EXPECT_NE(text.find("Logger::Logger(): The log file had mode 0644; it is 0600 now."), std::string::npos) << text;
    EXPECT_NE(text.find("Logger::Logger(): The crash file " + (folder / "crash.Tovmira.log").string() +
                        " had mode 0660; it is 0600 now."),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Logger::Logger(): The crash file " + (folder / "crash.Tovmira.jpg").string() +
                        " is a symbolic link: it is not written."),
              std::string::npos)
        << text;
    EXPECT_EQ(readText(dir / "victim"), "theirs");
}

TEST_F(LoggerTest, CrashLogIsAByteCopyAndLaterLinesAreDropped) {
    Logger logger;
    logger.log("%s(): %s", "Test::last", "the last line");
    logger.saveCrashLog();
    EXPECT_EQ(logger.pFile, nullptr);
    logger.log("%s", "after the copy");
    auto log = readFile(dir / "appdata" / "2.90" / "Tovmira.log");
    auto crash = readFile(dir / "appdata" / "2.90" / "crash.Tovmira.log");
    // Fails if the late line reached the log alone; the last check of this test covers the case of
    // it reaching both files.
    EXPECT_EQ(crash, log);
    std::string text(log.begin(), log.end());
    EXPECT_NE(text.find("Test::last(): the last line\r\n"), std::string::npos);
    EXPECT_EQ(text.find("after the copy"), std::string::npos);
}
