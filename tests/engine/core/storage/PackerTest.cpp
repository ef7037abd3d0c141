/*
 * Tests the tovpack program from outside, by its exit status, its printed output and the files it
 * leaves. A small tree in a scratch folder is packed with c, then listed with t or unpacked with x
 * and compared with the source. Archives for the refusal tests are built with WadWriter directly
 * or with rawArchive. The tests expect status 0 for success, 1 for refused input and 2 for a bad
 * command line.
 */
#include "StorageTestSupport.h"
#include "engine/core/storage/WadWriter.h"

#include <cstdio>
#include <cstring>

using namespace storagetest;

namespace {
// Returns standard output and standard error together and drops the exit status, so a test that
// needs the status calls tovpack as well. If the pipe cannot be opened the result is empty.
std::string run(const std::string& args) {
    std::string cmd = std::string(TOV_BIN_DIR) + "/tovpack " + args + " 2>&1";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

// The names test byte order: "A.txt" comes first because 'A' is 65 and 'a' is 97. The contents
// cover text that shrinks, noise that does not, and files too short to gain from compression.
void writeTree(const fs::path& root) {
    writeFile(root / "b.txt", prose(5000));
    writeFile(root / "a" / "z.bin", noise(700, 4));
    writeFile(root / "a" / "b" / "c.txt", prose(10));
    writeText(root / "A.txt", "upper");
}
} // namespace

TEST(Packer, SameFilesGiveTheSameBytesAndSortedNames) {
    fs::path dir = scratchDir();
    writeTree(dir / "in");
    fs::create_symlink(dir / "in" / "b.txt", dir / "in" / "link.txt"); // links are not packed
    std::string one = (dir / "one.dat").string(), two = (dir / "two.dat").string();
    ASSERT_EQ(tovpack("c " + shellArg(one) + " " + shellArg(dir / "in")), 0);
    ASSERT_EQ(tovpack("c " + shellArg(two) + " " + shellArg(dir / "in")), 0);
    EXPECT_EQ(readFile(one), readFile(two));
    EXPECT_FALSE(fs::exists(one + ".tmp"));

    // b.txt, the last entry in byte order, is the compressed one.
    auto bytes = readFile(one);
    std::int32_t stored = 0;
    // The fourth record's stored size: 88 is the name field plus 8, the place where rawArchive
    // puts it too. memcpy avoids an unaligned read and takes the bytes in the host's order, so
    // this expects a little-endian machine.
    std::memcpy(&stored, bytes.data() + WAD_HEADER_SIZE + 3 * WAD_RECORD_SIZE + 88, 4);
    EXPECT_LT(stored, 5000);
    char last[64];
    std::snprintf(last, sizeof last, "%10d %10d b.txt\n", 5000, stored);
    // The listing is compared whole, so a packed link.txt would show up here as an extra line.
    // Equal sizes in the first three lines mean that those entries are stored as they are.
    EXPECT_EQ(run("t " + shellArg(one)), std::string("         5          5 A.txt\n"
                                                   "        10         10 a/b/c.txt\n"
                                                   "       700        700 a/z.bin\n") + last);
}

TEST(Packer, ExtractsWhatItPacked) {
    fs::path dir = scratchDir();
    writeTree(dir / "in");
    std::string wad = (dir / "w.dat").string();
    ASSERT_EQ(tovpack("c " + shellArg(wad) + " " + shellArg(dir / "in")), 0);
    ASSERT_EQ(tovpack("x " + shellArg(wad) + " " + shellArg(dir / "out")), 0);
    for (const char* name : {"b.txt", "a/z.bin", "a/b/c.txt", "A.txt"})
        EXPECT_EQ(readFile(dir / "out" / name), readFile(dir / "in" / name)) << name;
}

TEST(Packer, RefusesNamesTheReaderCouldNotReadBack) {
    fs::path dir = scratchDir();
    // Eighty characters fill the name field and leave no room for a closing NUL.
    writeText(dir / "in" / std::string(80, 'n'), "too long a name");
    std::string wad = (dir / "w.dat").string();
    EXPECT_EQ(tovpack("c " + shellArg(wad) + " " + shellArg(dir / "in")), 1);
    EXPECT_FALSE(fs::exists(wad));
    EXPECT_FALSE(fs::exists(wad + ".tmp"));
}

// Entry names are outside input: extraction must not write outside its folder.
TEST(Packer, ExtractionRefusesNamesThatLeaveTheFolder) {
    fs::path dir = scratchDir();
    writeText(dir / "payload.txt", "x");
    // One name climbs directly, one is absolute, one climbs only after going down a level, and
    // "ok/./x" stays inside but is refused all the same.
    for (const char* evil : {"../escape.txt", "/tmp/absolute.txt", "a/../../escape.txt", "ok/./x"}) {
        std::string wad = (dir / "evil.dat").string();
        std::string error;
        auto read = [](const WadWriter::Source& s, std::vector<std::uint8_t>& out) {
            out = readFile(s.path);
            return true;
        };
        // The harmless entry goes first, so extraction that checked names one at a time would
        // already have written fine.txt when it met the bad one.
        ASSERT_TRUE(WadWriter::write(wad, {{"fine.txt", (dir / "payload.txt").string()},
                                            {evil, (dir / "payload.txt").string()}},
                                     false, read, nullptr, error))
            << error;
        // Two levels deep, so that a name climbing one level lands in out/ and one climbing two
        // lands in dir, both within the scratch folder.
        fs::path out = dir / "out" / "deep";
        EXPECT_EQ(tovpack("x " + shellArg(wad) + " " + shellArg(out)), 1) << evil;
        EXPECT_FALSE(fs::exists(out / "fine.txt")) << evil; // nothing at all is extracted
        EXPECT_FALSE(fs::exists(dir / "out" / "escape.txt")) << evil;
        EXPECT_FALSE(fs::exists(dir / "escape.txt")) << evil;
    }
    // Holds only if no such file was there before the test.
    EXPECT_FALSE(fs::exists("/tmp/absolute.txt"));
}

TEST(Packer, BadUsageAndBadArchives) {
    fs::path dir = scratchDir();
    EXPECT_EQ(tovpack(""), 2);
    EXPECT_EQ(tovpack("q a b"), 2);
    EXPECT_EQ(tovpack("c " + shellArg(dir / "w.dat") + " " + shellArg(dir / "no-such-folder")), 1);
    // The header promises 9 records, but none follow.
    writeFile(dir / "bad.dat", rawArchive(WAD_VERSION, 9, {}, {}));
    EXPECT_NE(run("t " + shellArg(dir / "bad.dat")).find("is damaged"), std::string::npos);
    EXPECT_EQ(tovpack("t " + shellArg(dir / "bad.dat")), 1);
}
