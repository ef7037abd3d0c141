/*
 * Failures are turned into text, log lines and exit status 255 by ErrorManager, and each of these
 * outputs is checked here. The helpers for paths and result codes are called directly, while the
 * fatal forms run in a death test's child process. Where a log matters, the child makes the Logger
 * before it raises the error, and the test reads the files left behind once the child has ended.
 */
#include "StorageTestSupport.h"
#include "engine/core/storage/ErrorManager.h"
#include "engine/core/storage/Logger.h"

using namespace storagetest;

TEST(ErrorManagerLocation, CutsAtTheLastSlashOfEitherKind) {
    struct Case { const char* path; const char* file; };
    // The cut falls behind whichever slash comes last, so "a/b\\c/d.cpp" gives "d.cpp". A path
    // without a slash comes back whole, and one that ends in a slash gives an empty name.
    for (Case c : {Case{"src/engine/core/FileManager.cpp", "FileManager.cpp"}, Case{"src\\engine/core\\Logger.cpp", "Logger.cpp"},
                   Case{"a/b\\c/d.cpp", "d.cpp"}, Case{"Bare.cpp", "Bare.cpp"}, Case{"folder/", ""}, Case{"", ""}})
        EXPECT_EQ(ErrorManager::location(c.path), c.file) << c.path;
}

TEST(ErrorManagerResult, NamesFailuresAndCallsEverySuccessSOk) {
    // Success is any value with the sign bit clear, so 1 and 0x7fffffff read as S_OK too. The
    // failure codes do not fit a signed 32-bit number as written, hence the casts.
    struct Case { HRESULT hr; const char* text; };
    for (Case c : {Case{0, "S_OK"}, Case{1, "S_OK"}, Case{0x7fffffff, "S_OK"},
                   Case{static_cast<HRESULT>(0x88760868u), "D3DERR_DEVICELOST (0x88760868)"},
                   Case{static_cast<HRESULT>(0x8876086Cu), "D3DERR_INVALIDCALL (0x8876086c)"},
                   Case{static_cast<HRESULT>(0x8876017Cu), "D3DERR_OUTOFVIDEOMEMORY (0x8876017c)"},
                   Case{static_cast<HRESULT>(0x8007001Eu), "DIERR_INPUTLOST (0x8007001e)"},
                   Case{E_FAIL, "E_FAIL (0x80004005)"}, Case{E_OUTOFMEMORY, "E_OUTOFMEMORY (0x8007000e)"},
                   Case{static_cast<HRESULT>(0x80001234u), "Unknown (0x80001234)"}})
        EXPECT_EQ(ErrorManager::hresultString(c.hr), c.text) << std::hex << c.hr;
}

TEST(ErrorManagerFatal, AssertionAndErrorFormsEndWithStatus255) {
    // A pointer named f, because the assertion prints its condition as source text and the pattern
    // expects "f->bOk".
    struct Holder { bool bOk = false; } held, *f = &held;
    // Anchored at both ends, so any further output on standard error fails the test. The line
    // number is left open so that edits above do not break it.
    EXPECT_EXIT(QEL_ASSERT(f->bOk, "FileManager::openDisk"), testing::ExitedWithCode(255),
                "^Error: Error: Assertion failed.\n Statement: f->bOk\n Function: FileManager::openDisk\\(\\)\n "
                "File: ErrorManagerTest.cpp\n Line: [0-9]+\n$");
    // This form prints the given text in place of "Assertion failed." and has no Statement line.
    EXPECT_EXIT(QEL_ERROR("Key 'x' could not be found in section 'y'.", "MemoryIniFile::getString"),
                testing::ExitedWithCode(255),
                "^Error: Error: Key 'x' could not be found in section 'y'.\n Function: MemoryIniFile::getString\\(\\)\n "
                "File: ErrorManagerTest.cpp\n Line: [0-9]+\n$");
    // Outside text reaches the format only as an argument.
    EXPECT_EXIT(QEL_ERROR("100% %s %n", "Test::percent"), testing::ExitedWithCode(255), "Error: 100% %s %n\n");
}

// The fatal path with an open log: the error and "Forced exit." are its last
// lines, and the crash log is a byte copy of it.
class ErrorManagerCrashLog : public LogFolders {
protected:
    fs::path log() const { return dir / "appdata" / "2.90" / "Tovmira.log"; }
    fs::path crashLog() const { return dir / "appdata" / "2.90" / "crash.Tovmira.log"; }
};

TEST_F(ErrorManagerCrashLog, ErrorIsLoggedAndTheLogCopied) {
    EXPECT_EXIT(
        {
            Logger logger;
            logger.log("%s(): %s", "Test::before", "last words");
            QEL_ERROR("File 'gfx/x.tga' does not exist.", "FileManager::verifyFileWad");
        },
        testing::ExitedWithCode(255), "File 'gfx/x.tga' does not exist.");
    std::string text = readText(log());
    // Equality also fixes the order: the copy has to be made after "Forced exit." is written, or
    // it would lack that line.
    EXPECT_EQ(readFile(crashLog()), readFile(log()));
    std::size_t before = text.find("Test::before(): last words\r\n");
    std::size_t error = text.find("ErrorManager::error(): Error: File 'gfx/x.tga' does not exist.\n Function: "
                                  "FileManager::verifyFileWad()\n File: ErrorManagerTest.cpp\n Line: ");
    std::size_t exit = text.find("ErrorManager::error(): Forced exit.\r\n");
    // These must stop the test, since npos is the largest value: a missing "Forced exit." would
    // still pass as later than the error.
    ASSERT_NE(before, std::string::npos);
    ASSERT_NE(error, std::string::npos);
    ASSERT_NE(exit, std::string::npos);
    EXPECT_LT(before, error);
    EXPECT_LT(error, exit);
    // The last line's start plus its length is the end of the file, so nothing was logged after
    // it.
    EXPECT_EQ(exit + std::string("ErrorManager::error(): Forced exit.\r\n").size(), text.size());
}

namespace {
// Stands in for a screenshot that fails, raising a second error while the first is still being
// handled.
void failingGraphicsHook() {
    QEL_ERROR("The screenshot could not be written.", "QelGraphics::saveScreenshot");
}
} // namespace

// An error raised inside the fatal path (here by the crash screenshot) does
// not run the failed step again, and both errors reach the crash log.
TEST_F(ErrorManagerCrashLog, ErrorInsideTheFatalPathDoesNotRecurse) {
    // The hook is set in the child only, so it does not reach the tests that follow in this
    // process.
    EXPECT_EXIT(
        {
            Logger logger;
            ErrorManager::graphicsHook = failingGraphicsHook;
            QEL_ERROR("The first error.", "Test::first");
        },
        testing::ExitedWithCode(255), "The screenshot could not be written.");
    std::string text = readText(crashLog());
    std::size_t first = text.find("ErrorManager::error(): Error: The first error.");
    std::size_t nested = text.find("ErrorManager::error(): Error: The screenshot could not be written.");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(nested, std::string::npos);
    // The first error has to be logged before the hook runs, otherwise the nested one would come
    // first or hide it.
    EXPECT_LT(first, nested);
    EXPECT_NE(text.find("Forced exit.\r\n"), std::string::npos);
}

// No Logger is made in the child, so there is no open log to copy; the error must still reach
// standard error and end with 255.
TEST_F(ErrorManagerCrashLog, WithoutALogNothingIsCopied) {
    EXPECT_EXIT(QEL_ERROR("No log.", "Test::nolog"), testing::ExitedWithCode(255), "No log.");
    EXPECT_FALSE(fs::exists(crashLog()));
}

// A start refused before anything of the user's is written: one line on
// standard error, status 255, and no log line or crash file even with a log
// open (it may lie in the very folder refused).
TEST_F(ErrorManagerCrashLog, ARefusedStartWritesNothing) {
    // The pattern is the bare sentence from start to end, without the "Error: " prefix, function,
    // file or line of the other fatal forms.
    EXPECT_EXIT(
        {
            Logger logger;
            logger.log("%s", "before the refusal");
            ErrorManager::refuseStart("The data folder /x cannot be used: /x belongs to another user (user id 7).");
        },
        testing::ExitedWithCode(255),
        "^The data folder /x cannot be used: /x belongs to another user \\(user id 7\\)\\.\n$");
    EXPECT_FALSE(fs::exists(crashLog()));
    const std::string text = readText(log());
    // The earlier line proves that the log was open and written; without it, the absence of "/x"
    // below would show nothing.
    EXPECT_NE(text.find("before the refusal"), std::string::npos);
    EXPECT_EQ(text.find("/x"), std::string::npos);
}
