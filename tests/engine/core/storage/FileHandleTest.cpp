#include "StorageTestSupport.h"
#include "engine/core/storage/BufferFile.h"
#include "engine/core/storage/DiskFile.h"
#include "engine/core/storage/Folders.h"
#include "support/FileSizeLimit.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <sys/stat.h>

using namespace storagetest;

TEST(DiskFile, FailedOpenReportsNotOkAndReadsMinusOne) {
    fs::path dir = scratchDir();
    DiskFile missing((dir / "missing.bin").string(), DiskFile::READ);
    EXPECT_FALSE(missing.bOk);
    EXPECT_EQ(missing.size, -1);
    char buf[4];
    EXPECT_EQ(missing.read(buf, 4), -1);
    missing.writeLine("ignored"); // writes to a file that is not open are dropped
    EXPECT_FALSE(missing.write("x", 1));

    DiskFile bad((dir / "x").string(), 0);
    EXPECT_FALSE(bad.bOk);
}

TEST(DiskFile, ReadModeMeasuresSizeAndReadsShortAtEnd) {
    fs::path dir = scratchDir();
    writeText(dir / "empty.bin", "");
    writeText(dir / "five.bin", "abcde");
    DiskFile empty((dir / "empty.bin").string(), DiskFile::READ);
    EXPECT_TRUE(empty.bOk);
    EXPECT_EQ(empty.size, 0);

    DiskFile five((dir / "five.bin").string(), DiskFile::READ);
    ASSERT_TRUE(five.bOk);
    EXPECT_EQ(five.size, 5);
    char buf[8] = {};
    EXPECT_EQ(five.read(buf, 3), 3);
    EXPECT_EQ(five.read(buf, 8), 2);
    EXPECT_EQ(std::string(buf, 2), "de");
    EXPECT_EQ(five.read(buf, 8), 0);
}

// Only a regular file opens for reading: a folder or a pipe would otherwise
// give a handle whose reads fail or block.
TEST(DiskFile, ReadModeRefusesWhatIsNotARegularFile) {
    fs::path dir = scratchDir();
    fs::create_directories(dir / "folder");
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    for (const char* name : {"folder", "pipe"}) {
        DiskFile f((dir / name).string(), DiskFile::READ);
        EXPECT_FALSE(f.bOk) << name;
        EXPECT_EQ(f.size, -1) << name;
    }
}

TEST(DiskFile, WriteModeTruncatesAndEndsLinesWithCrLf) {
    fs::path dir = scratchDir();
    writeText(dir / "old.txt", "previous content");
    { DiskFile f((dir / "old.txt").string(), DiskFile::WRITE); EXPECT_TRUE(f.bOk); EXPECT_EQ(f.size, 0); }
    EXPECT_EQ(fs::file_size(dir / "old.txt"), 0u);

    {
        DiskFile f((dir / "lines.txt").string(), DiskFile::WRITE);
        f.writeLine("one");
        f.writeLine("");
        f.writeLine("two");
    }
    EXPECT_EQ(readText(dir / "lines.txt"), "one\r\n\r\ntwo\r\n");
}

// The log and the crash log's copy are written in the data folder: a new
// file is the user's alone, and a link or a pipe planted at the name is
// neither written through nor waited on.
TEST(DiskFile, WritersOfTheDataFolderMakePrivateFilesAndFollowNoLink) {
    const fs::path dir = scratchDir();
    writeText(dir / "source.log", "log lines\n");
    const struct {
        const char* label;
        std::function<bool(const fs::path&)> write; // true when it wrote
    } writers[] = {
        {"DiskFile::WRITE | PRIVATE",
         [](const fs::path& p) {
             DiskFile f(p.string(), DiskFile::WRITE | DiskFile::PRIVATE);
             f.writeLine("new");
             return f.bOk;
         }},
        {"copyFile", [&](const fs::path& p) {
             copyFile((dir / "source.log").string(), p.string());
             return fs::is_regular_file(p) && !fs::is_symlink(p) && readText(p) == "log lines\n";
         }},
    };
    for (const auto& w : writers) {
        const fs::path fresh = dir / (std::string("fresh-") + w.label);
        EXPECT_TRUE(w.write(fresh)) << w.label;
        EXPECT_EQ(fs::status(fresh).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write)
            << w.label;

        writeText(dir / "victim", "keep");
        const fs::path link = dir / (std::string("link-") + w.label);
        fs::create_symlink(dir / "victim", link);
        EXPECT_FALSE(w.write(link)) << w.label;
        EXPECT_EQ(readText(dir / "victim"), "keep") << w.label;

        const fs::path pipe = dir / (std::string("pipe-") + w.label);
        ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
        EXPECT_FALSE(w.write(pipe)) << w.label;
    }
}

// Archives and unpacked files are read by others too: they keep the usual
// mode, and still write through no link.
TEST(DiskFile, PlainWritesGetTheUsualModeAndFollowNoLink) {
    const fs::path dir = scratchDir();
    const mode_t mask = umask(022);
    { DiskFile f((dir / "game.dat").string(), DiskFile::WRITE); EXPECT_TRUE(f.bOk); }
    umask(mask);
    EXPECT_EQ(fs::status(dir / "game.dat").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    writeText(dir / "victim", "keep");
    fs::create_symlink(dir / "victim", dir / "link.dat");
    { DiskFile f((dir / "link.dat").string(), DiskFile::WRITE); EXPECT_FALSE(f.bOk); }
    EXPECT_EQ(readText(dir / "victim"), "keep");
}

TEST(DiskFile, ReadWindowStopsAtItsEnd) {
    fs::path dir = scratchDir();
    writeText(dir / "f.bin", "0123456789");
    DiskFile f((dir / "f.bin").string(), DiskFile::READ);
    ASSERT_TRUE(f.seek(3));
    f.limitReads(4);
    char buf[10] = {};
    EXPECT_EQ(f.read(buf, 10), 4);
    EXPECT_EQ(std::string(buf, 4), "3456");
    EXPECT_EQ(f.read(buf, 10), 0);
}

TEST(BufferFile, ReadsInPiecesUntilEmpty) {
    BufferFile b(10);
    for (int i = 0; i < 10; ++i)
        b.data[i] = static_cast<std::uint8_t>('a' + i);
    char buf[4];
    std::string got;
    std::vector<int> counts;
    for (int i = 0; i < 4; ++i) {
        int n = b.read(buf, 4);
        counts.push_back(n);
        got.append(buf, static_cast<std::size_t>(n));
    }
    EXPECT_EQ(counts, (std::vector<int>{4, 4, 2, 0}));
    EXPECT_EQ(got, "abcdefghij");
}

namespace {

// The names in dir, sorted.
std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// Whatever another user or a slip planted beside the file, at the name an
// earlier save used for its temporary or at a name one might guess, is never
// opened: its target keeps its bytes, the plant stays as it was, and the file
// becomes a private regular file with the new content.
TEST(DiskFileReplacing, PlantedLinksAndFilesBesideTheFileAreNotWrittenThrough) {
    fs::path dir = scratchDir();
    fs::create_directories(dir / "victim");
    writeText(dir / "victim" / "target", "not yours");
    writeText(dir / "record", "old");
    const std::vector<std::string> links = {"record.tmp", "record.tmp-XXXXXX", "record.XXXXXX", "record~",
                                            "record.new"};
    for (const std::string& name : links)
        fs::create_symlink(dir / "victim" / "target", dir / name);
    writeText(dir / "record.tmp.1", "planted");

    for (const char* content : {"first", "second"}) {
        ASSERT_TRUE(DiskFile::writeReplacing((dir / "record").string(), content, std::strlen(content)));
        EXPECT_EQ(readText(dir / "record"), content);
    }
    EXPECT_EQ(readText(dir / "victim" / "target"), "not yours");
    EXPECT_EQ(readText(dir / "record.tmp.1"), "planted");
    for (const std::string& name : links)
        EXPECT_TRUE(fs::is_symlink(dir / name)) << name;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "record")));
    EXPECT_EQ(fs::status(dir / "record").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    std::vector<std::string> expected = links;
    expected.push_back("record");
    expected.push_back("record.tmp.1");
    expected.push_back("victim");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(dir), expected) << "no temporary is left behind";
}

// A save that cannot finish leaves the old file whole and nothing beside it:
// the disk fills up in the middle of the write (a file size limit gives the
// write the same short count and error), or the rename finds a folder in
// the way.
TEST(DiskFileReplacing, SaveThatCannotFinishKeepsTheOldFile) {
    fs::path dir = scratchDir();
    writeText(dir / "record", "old");
    const std::string large(256 * 1024, 'x');
    {
        testsupport::FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.bOk);
        int error = 0;
        EXPECT_FALSE(DiskFile::writeReplacing((dir / "record").string(), large.data(), large.size(), &error));
        EXPECT_EQ(error, EFBIG);
    }
    EXPECT_EQ(readText(dir / "record"), "old");
    EXPECT_EQ(namesIn(dir), std::vector<std::string>{"record"});

    fs::create_directories(dir / "folder" / "inside");
    EXPECT_FALSE(DiskFile::writeReplacing((dir / "folder").string(), "new", 3));
    EXPECT_TRUE(fs::is_directory(dir / "folder" / "inside"));
    EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"folder", "record"}));

    ASSERT_TRUE(DiskFile::writeReplacing((dir / "record").string(), large.data(), large.size()));
    EXPECT_EQ(readText(dir / "record"), large);
}
