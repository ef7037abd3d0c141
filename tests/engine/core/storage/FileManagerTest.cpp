/*
 * Tests how FileManager finds and opens files, with archives in use or from the disk, and how
 * MemoryFile loads a whole file at once. The tests write their files into a scratch folder and
 * then ask for them by path. A fatal error ends the process with code 255, so such calls sit in
 * EXPECT_EXIT, which runs them in a child process and matches its stderr.
 */
#include "StorageTestSupport.h"
#include "engine/core/storage/DiskFile.h"
#include "engine/core/storage/FileHandle.h"
#include "engine/core/storage/FileManager.h"
#include "engine/core/storage/MemoryFile.h"

using namespace storagetest;

namespace {
std::string readAll(FileHandle& h, std::int32_t size) {
    std::string s(static_cast<std::size_t>(size), '\0');
    // A negative count from read becomes 0 here; cast to size_t as it is, it would ask for a huge
    // string.
    s.resize(static_cast<std::size_t>(std::max(h.read(s.data(), size), 0)));
    return s;
}
} // namespace

TEST(FileManagerRule, WithArchivesInUseADiskOnlyFileIsMissing) {
    fs::path dir = scratchDir();
    std::string name = (dir / "disk-only.txt").string();
    writeText(name, "on disk");
    FileManager fm;
    EXPECT_FALSE(fm.exists(name));
    EXPECT_EXIT(fm.open(name), testing::ExitedWithCode(255),
                "Error: File '.*disk-only.txt' does not exist.\n Function: FileManager::verifyFileWad\\(\\)");
    EXPECT_EXIT(fm.verifyFile(name), testing::ExitedWithCode(255), "FileManager::verifyFileWad");
}

TEST(FileManagerRule, ForceDiskOrNoArchivesReadsTheDisk) {
    fs::path dir = scratchDir();
    std::string name = (dir / "disk-only.txt").string();
    writeText(name, "on disk");
    // Archives are off in both passes, so the disk must be read whether bForceDisk is set or not.
    for (bool forceDisk : {true, false}) {
        FileManager fm(false, forceDisk);
        fm.bForceDisk = forceDisk;
        EXPECT_TRUE(fm.exists(name));
        // Starts at -5, so the 7 below can only come from open storing the length of "on disk".
        std::int32_t size = -5;
        auto h = fm.open(name, &size);
        ASSERT_TRUE(h);
        EXPECT_EQ(size, 7);
        EXPECT_EQ(readAll(*h, size), "on disk");
    }
}

TEST(FileManagerFatal, MissingAndUnreadableFilesAndBadModes) {
    fs::path dir = scratchDir();
    fs::create_directories(dir / "a-folder");
    FileManager fm(false, false);
    EXPECT_EXIT(fm.open((dir / "nothing.txt").string()), testing::ExitedWithCode(255),
                "Error: File '.*nothing.txt' does not exist.\n Function: FileManager::verifyFileDisk\\(\\)\n "
                "File: FileManager.cpp\n Line: [0-9]+");
    // A folder exists for the directory search but is no file to read.
    EXPECT_EXIT(fm.openDisk((dir / "a-folder").string()), testing::ExitedWithCode(255),
                "Error: Assertion failed.\n Statement: f->bOk\n Function: FileManager::openDisk\\(\\)\n "
                "File: FileManager.cpp\n Line: [0-9]+");
    // Archives and a forced disk exclude each other, which the constructor asserts.
    EXPECT_EXIT(FileManager(true, true), testing::ExitedWithCode(255),
                "Statement: !bUseWad\n Function: FileManager::FileManager\\(\\)");
}

TEST(MemoryFile, ReadsTheWholeFileOrNothingForTheEmptyName) {
    MemoryFile none("");
    EXPECT_EQ(none.size, 0);
    EXPECT_EQ(none.pData, nullptr);

    fs::path dir = scratchDir();
    writeText(dir / "ten.txt", "0123456789");
    writeText(dir / "zero.txt", "");
    MemoryFile ten((dir / "ten.txt").string());
    ASSERT_EQ(ten.size, 10);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(ten.pData.get()), 10), "0123456789");
    // An empty file loads with size 0, while a missing one is fatal.
    MemoryFile zero((dir / "zero.txt").string());
    EXPECT_EQ(zero.size, 0);
    EXPECT_EXIT(MemoryFile((dir / "absent.txt").string()), testing::ExitedWithCode(255),
                "File '.*absent.txt' does not exist.");
}
