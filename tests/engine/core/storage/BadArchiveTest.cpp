/*
 * Damaged archives are built in memory, written to a scratch folder and handed to FileManager or
 * WadReader, which must refuse them with a fixed text. Damage in the header or directory has to
 * stop useWad, while damage in an entry's data, or a file that shrank after mounting, shows only
 * at open. The fatal calls run in the child process of a death test, so the archive must be on
 * disk before that and the test goes on afterwards. WadReader::readEntry is the exception: it
 * reports a problem as text and returns false, so it is called directly.
 */
#include "StorageTestSupport.h"
#include "engine/core/storage/DiskFile.h"
#include "engine/core/storage/FileManager.h"
#include "engine/core/storage/WadReader.h"
#include "support/LoggedEngine.h"

#include <functional>
#include <unistd.h>

#include <zlib.h>

using namespace storagetest;

namespace {

// The directory of a one-entry archive is a single record right behind the header, so the data
// starts where that record ends.
constexpr std::int32_t DATA_AT = WAD_HEADER_SIZE + WAD_RECORD_SIZE; // data of a one-entry archive

struct BadArchive {
    // Also becomes the test's name, so two rows must still differ after the characters that are
    // not letters or digits turn into underscores.
    const char* what;
    std::vector<std::uint8_t> bytes;
    // Pasted into a regular expression, so a character such as a bracket would need escaping here.
    const char* message; // what the fatal message must say after naming the file
};

// With the default 4 data bytes, a record of offset DATA_AT and stored size 4 ends exactly at the
// end of the file; one byte more lies outside.
std::vector<std::uint8_t> oneEntry(RawRecord r, std::size_t dataBytes = 4) {
    return rawArchive(WAD_VERSION, 1, {r}, std::vector<std::uint8_t>(dataBytes, 'd'));
}

// The data deflated as the packer stores an entry.
std::vector<std::uint8_t> compressed(const std::vector<std::uint8_t>& data) {
    // compress() needs room for the worst case and takes that capacity in n. It puts the real
    // length back into n, which is what the final resize cuts the buffer to.
    uLongf n = compressBound(static_cast<uLong>(data.size()));
    std::vector<std::uint8_t> packed(n);
    // An ASSERT_ macro returns without a value, so it cannot stand in a function that returns a
    // vector.
    EXPECT_EQ(compress(packed.data(), &n, data.data(), static_cast<uLong>(data.size())), Z_OK);
    packed.resize(n);
    return packed;
}

std::vector<BadArchive> badArchives() {
    // Starts as a sound archive and is cut 40 bytes into its only record, so the count of 1 is
    // right but the record is not all there.
    std::vector<std::uint8_t> truncatedDirectory = oneEntry({"a.txt", DATA_AT, 4, 4});
    truncatedDirectory.resize(WAD_HEADER_SIZE + 40);
    // Each row breaks one rule. In the overflow row 0x7ffffff0 + 0x7ffffff0 is 0xffffffe0, which
    // is -32 in 32 signed bits and would pass a plain comparison with the file size. The last row
    // stays inside the file with its 4 stored bytes, but deflate cannot turn 4 bytes into
    // 0x7fffffff, so the bounds check alone would let it through.
    return {
        {"empty file", {}, "shorter than the archive header"},
        {"short header", {2, 0, 0, 0, 1}, "shorter than the archive header"},
        {"count beyond the file", rawArchive(WAD_VERSION, 5, {{"a.txt", DATA_AT, 4, 4}}, {'d', 'd', 'd', 'd'}),
         "entry count 5 does not fit"},
        {"negative count", rawArchive(WAD_VERSION, -1, {}, {}), "entry count -1 does not fit"},
        {"directory cut short", truncatedDirectory, "entry count 1 does not fit"},
        {"offset past the end", oneEntry({"a.txt", DATA_AT + 100, 4, 4}), "entry 'a.txt' lies outside the file"},
        {"size past the end", oneEntry({"a.txt", DATA_AT, 5, 5}), "entry 'a.txt' lies outside the file"},
        {"negative offset", oneEntry({"a.txt", -8, 4, 4}), "entry 'a.txt' lies outside the file"},
        {"negative size", oneEntry({"a.txt", DATA_AT, -1, 4}), "entry 'a.txt' lies outside the file"},
        {"offset and size overflow", oneEntry({"a.txt", 0x7ffffff0, 4, 0x7ffffff0}), "lies outside the file"},
        {"no NUL in a masked name", oneEntry({"", DATA_AT, 4, 4, true, true}), "name of entry 0 has no end"},
        {"no NUL in a plain name", oneEntry({"", DATA_AT, 4, 4, false, true}), "name of entry 0 has no end"},
        {"impossible inflated size", oneEntry({"a.txt", DATA_AT, 0x7fffffff, 4}), "claims more data than it can hold"},
    };
}

class BadArchiveMount : public testing::TestWithParam<BadArchive> {};

} // namespace

// The message must come from useWad itself: no entry is opened here, so a check that waited until
// open would fail these cases.
TEST_P(BadArchiveMount, GivesOneFatalMessageNamingTheFile) {
    fs::path dir = scratchDir();
    std::string name = (dir / "bad.dat").string();
    writeFile(name, GetParam().bytes);
    FileManager fm;
    EXPECT_EXIT(fm.useWad(name), testing::ExitedWithCode(255),
                std::string("Error: Archive '.*bad.dat' is damaged: .*") + GetParam().message +
                    ".*\n Function: FileManager::useWad\\(\\)");
}

INSTANTIATE_TEST_SUITE_P(Corruptions, BadArchiveMount, testing::ValuesIn(badArchives()),
                         [](const testing::TestParamInfo<BadArchive>& info) {
                             // Test names may hold only letters, digits and underscores: "count
                             // beyond the file" becomes "count_beyond_the_file".
                             std::string n = info.param.what;
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return n;
                         });

// The archive has no entries and a count of 0, so the version is the one thing useWad can object
// to.
TEST(BadArchive, WrongVersionIsTheVersionAssertion) {
    fs::path dir = scratchDir();
    std::string name = (dir / "v3.dat").string();
    writeFile(name, rawArchive(3, 0, {}, {}));
    FileManager fm;
    EXPECT_EXIT(fm.useWad(name), testing::ExitedWithCode(255),
                "Error: Assertion failed.\n Statement: wadVersion==WAD_VERSION\n Function: FileManager::useWad\\(\\)");
}

// The file is never written. The expected function is verifyFileDisk, so a missing archive has to
// be told apart from a damaged one.
TEST(BadArchive, MissingArchiveIsAMissingFile) {
    fs::path dir = scratchDir();
    FileManager fm;
    EXPECT_EXIT(fm.useWad((dir / "none.dat").string()), testing::ExitedWithCode(255),
                "File '.*none.dat' does not exist.\n Function: FileManager::verifyFileDisk");
}

// Damage inside compressed data shows when the entry is opened.
TEST(BadArchive, CorruptOrShortCompressedEntryIsFatalOnOpen) {
    fs::path dir = scratchDir();
    const std::vector<std::uint8_t> text(1000, 'z');
    const std::vector<std::uint8_t> packed = compressed(text);
    const uLongf n = packed.size();
    // As long as the real packed data, so the record still fits the file and mounting succeeds;
    // only inflating can fail.
    std::vector<std::uint8_t> garbage(packed.size(), 0x55);

    std::string corrupt = (dir / "corrupt.dat").string(), wrongSize = (dir / "size.dat").string();
    writeFile(corrupt, rawArchive(WAD_VERSION, 1, {{"c.txt", DATA_AT, 1000, static_cast<std::int32_t>(n)}}, garbage));
    // The data inflates to 1000 bytes but the record claims 900, so uncompress runs out of room
    // and fails at the same assertion as the garbage does.
    writeFile(wrongSize, rawArchive(WAD_VERSION, 1, {{"c.txt", DATA_AT, 900, static_cast<std::int32_t>(n)}}, packed));
    for (const std::string& name : {corrupt, wrongSize}) {
        FileManager fm;
        // Runs in the test process itself, outside the death test: a refusal already at mounting
        // would end the whole run.
        fm.useWad(name);
        EXPECT_EXIT(fm.open("c.txt"), testing::ExitedWithCode(255),
                    "Statement: uncompress\\(uncompressedData, &uncompressedSize, compressedData, compressedSize\\) == "
                    "Z_OK\n Function: FileManager::openWad\\(\\)");
    }
    // Inflating to fewer bytes than claimed.
    std::string shortName = (dir / "short.dat").string();
    // Here uncompress has room to spare and returns Z_OK with 1000 bytes, so only the comparison
    // with the claimed 1100 can notice.
    writeFile(shortName, rawArchive(WAD_VERSION, 1, {{"c.txt", DATA_AT, 1100, static_cast<std::int32_t>(n)}}, packed));
    FileManager fm;
    fm.useWad(shortName);
    EXPECT_EXIT(fm.open("c.txt"), testing::ExitedWithCode(255),
                "Statement: correctUncompressedSize==uncompressedSize\n Function: FileManager::openWad\\(\\)");
}

// The archive is opened again for every entry; one that shrank after it was
// mounted no longer holds its entries, and must not make the reader allocate
// what the directory claimed.
TEST(BadArchive, EntryOfAnArchiveThatShrankSinceMountingIsRefusedOnOpen) {
    fs::path dir = scratchDir();
    const std::vector<std::uint8_t> text(1000, 'z');
    const std::vector<std::uint8_t> packed = compressed(text);
    const uLongf n = packed.size();
    const std::int32_t stored = static_cast<std::int32_t>(n);
    // One entry stored as it is, with both sizes 1000, and one stored deflated, so the check is
    // tried on both kinds.
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } archives[] = {
        {"plain.dat", rawArchive(WAD_VERSION, 1, {{"c.txt", DATA_AT, 1000, 1000}}, text)},
        {"packed.dat", rawArchive(WAD_VERSION, 1, {{"c.txt", DATA_AT, 1000, stored}}, packed)},
    };
    for (const auto& a : archives) {
        std::string name = (dir / a.name).string();
        writeFile(name, a.bytes);
        FileManager fm;
        fm.useWad(name);
        // Keeps the header, the whole directory and 5 data bytes, fewer than either entry stores.
        // The directory still reads well, and only the entry's end is missing.
        std::vector<std::uint8_t> shorter(a.bytes.begin(), a.bytes.begin() + DATA_AT + 5);
        // Must come after useWad, which has to see the full archive; written earlier, the short
        // file would be refused at mounting.
        writeFile(name, shorter);
        EXPECT_EXIT(fm.open("c.txt"), testing::ExitedWithCode(255),
                    "Error: Archive '.*" + std::string(a.name) +
                        "' is damaged: entry 'c.txt' lies outside the file.\n Function: FileManager::openWad\\(\\)");
    }
}

// The packer reads entries through the same checks, with its own directory.
TEST(BadArchive, EntryReaderRefusesWhatTheOpenArchiveCannotHold) {
    fs::path dir = scratchDir();
    std::string name = (dir / "small.dat").string();
    writeFile(name, oneEntry({"a.txt", DATA_AT, 4, 4}));
    // The first row is sound and shows that the reader does not refuse everything. In "late.bin"
    // the offset is one too high, so its 4 bytes end one past the file.
    const struct {
        WadEntry entry;
        const char* problem;
    } cases[] = {
        {{"a.txt", name, DATA_AT, 4, 4}, ""},
        {{"huge.bin", name, DATA_AT, 0x7fff0000, 0x7fff0000}, "entry 'huge.bin' lies outside the file"},
        {{"late.bin", name, DATA_AT + 1, 4, 4}, "entry 'late.bin' lies outside the file"},
        {{"back.bin", name, -1, 4, 4}, "entry 'back.bin' lies outside the file"},
        {{"bomb.bin", name, DATA_AT, 0x7fffffff, 4}, "entry 'bomb.bin' claims more data than it can hold"},
    };
    for (const auto& c : cases) {
        DiskFile f(name, DiskFile::READ);
        ASSERT_TRUE(f.bOk);
        std::vector<std::uint8_t> out;
        std::string problem;
        // The return value and the text must agree: true with an empty problem, false with a
        // filled one.
        EXPECT_EQ(WadReader::readEntry(f, c.entry, out, problem), *c.problem == '\0') << c.entry.name;
        EXPECT_EQ(problem, c.problem);
    }
}

// The fatal boxes about a file keep their fixed texts; the log line written
// just before each says which file it was and why, in words.
TEST(FatalFileLog, TheLineBeforeEachFatalBoxNamesTheFileAndWhy) {
    fs::path dir = scratchDir();
    const std::vector<std::uint8_t> text(1000, 'z');
    const std::vector<std::uint8_t> packed = compressed(text);
    const uLongf n = packed.size();
    // The stored size stays true while the claimed size varies, so 1000 matches the data and 1100
    // is 100 bytes too many.
    const auto entry = [n](std::int32_t claimed) {
        return RawRecord{"c.txt", DATA_AT, claimed, static_cast<std::int32_t>(n)};
    };
    const std::string folder = (dir / "Tovmira.cfg").string(), unreadable = (dir / "locked.cfg").string(),
                      version = (dir / "v3.dat").string(), corrupt = (dir / "corrupt.dat").string(),
                      shortened = (dir / "short.dat").string();
    fs::create_directories(folder);
    writeText(unreadable, "[Qel]\r\n");
    fs::permissions(unreadable, fs::perms::none);
    writeFile(version, rawArchive(3, 0, {}, {}));
    writeFile(corrupt, rawArchive(WAD_VERSION, 1, {entry(1000)}, std::vector<std::uint8_t>(packed.size(), 0x55)));
    writeFile(shortened, rawArchive(WAD_VERSION, 1, {entry(1100)}, packed));
    // The log folder is made before LoggedEngine is given it.
    fs::create_directories(dir / "log");
    testsupport::LoggedEngine logged(dir / "log");

    // The manager is created, mounted and used in one call, so all of it happens in the death
    // test's child.
    const auto openEntry = [](const std::string& archive) {
        FileManager fm;
        fm.useWad(archive);
        fm.open("c.txt");
    };
    struct Case {
        const char* what;
        // Held as a function so that nothing fatal runs while the table is built, only inside
        // EXPECT_DEATH.
        std::function<void()> fatal;
        std::string line;
    };
    std::vector<Case> cases = {
        {"a folder", [&] { FileManager(false, false).openDisk(folder); },
         "FileManager::openDisk(): Could not open '" + folder + "': it is a folder."},
        {"another version", [&] { FileManager().useWad(version); },
         "FileManager::useWad(): Archive '" + version + "' is damaged or of another version: it has version 3."},
        {"an entry that does not inflate", [&] { openEntry(corrupt); },
         "FileManager::openWad(): Archive '" + corrupt + "' is damaged: entry 'c.txt' does not inflate (data error)."},
        {"an entry shorter than its record", [&] { openEntry(shortened); },
         "FileManager::openWad(): Archive '" + shortened +
             "' is damaged: entry 'c.txt' inflates to 1000 bytes instead of 1100."},
    };
    // Permissions do not stop root.
    if (geteuid() != 0)
        cases.push_back({"a file its owner may not read", [&] { FileManager(false, false).openDisk(unreadable); },
                         "FileManager::openDisk(): Could not open '" + unreadable + "': Permission denied."});
    else
        std::printf("Running as root: the unreadable file's case is skipped.\n");
    for (const Case& c : cases) {
        // The empty pattern accepts any output: this test is about the log line, so the child
        // merely has to die.
        EXPECT_DEATH(c.fatal(), "") << c.what;
        // The line was written by the child, whose memory is gone by now, so it must have reached
        // the log file before the process ended.
        EXPECT_TRUE(logged.logged(c.line)) << c.what << ": no line '" << c.line << "'";
    }
}
