#include "StorageTestSupport.h"
#include "engine/core/engine/QelRandom.h"
#include "engine/core/storage/BufferFile.h"
#include "engine/core/storage/DiskFile.h"
#include "engine/core/storage/FileManager.h"
#include "engine/core/storage/WadWriter.h"

#include <zlib.h>

using namespace storagetest;

namespace {

std::vector<std::uint8_t> readWhole(FileManager& fm, const std::string& name) {
    std::int32_t size = -1;
    auto h = fm.open(name, &size);
    std::vector<std::uint8_t> v(static_cast<std::size_t>(size) + 16);
    std::int32_t got = h->read(v.data(), static_cast<std::int32_t>(v.size()));
    v.resize(static_cast<std::size_t>(std::max(got, 0)));
    return v;
}

std::size_t zlibSize(const std::vector<std::uint8_t>& data) {
    uLongf n = compressBound(static_cast<uLong>(data.size()));
    std::vector<std::uint8_t> out(n);
    compress(out.data(), &n, data.data(), static_cast<uLong>(data.size()));
    return n;
}

// Random bytes followed by zeros: the share of random bytes sets how well
// the whole compresses.
std::vector<std::uint8_t> compressibleTo(double share, std::size_t n, std::uint32_t seed) {
    auto v = noise(static_cast<std::size_t>(share * static_cast<double>(n)), seed);
    v.resize(n, 0);
    return v;
}

} // namespace

// Packs a folder with the tool, mounts it and reads every entry back.
class ArchiveRoundTrip : public testing::Test {
protected:
    void SetUp() override {
        dir = scratchDir();
        files = {
            {"readme.txt", prose(20000)},
            {"gfx/font/font-tiny.tga", noise(5000, 1)},
            {"sfx/empty.wav", {}},
            {"gfx/ninety.bin", compressibleTo(0.88, 20000, 2)},
            {"gfx/ninety-six.bin", compressibleTo(0.957, 20000, 3)},
        };
        for (auto& [name, bytes] : files)
            writeFile(dir / "data" / name, bytes);
        archive = (dir / "game.dat").string();
        ASSERT_EQ(tovpack("c " + shellArg(archive) + " " + shellArg(dir / "data")), 0);
        fm.useWad(archive);
    }

    fs::path dir;
    std::string archive;
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
    FileManager fm;
};

TEST_F(ArchiveRoundTrip, EveryEntryReadsBackWhole) {
    for (auto& [name, bytes] : files) {
        ASSERT_TRUE(fm.exists(name)) << name;
        EXPECT_EQ(readWhole(fm, name), bytes) << name;
    }
    EXPECT_FALSE(fm.exists("readme.TXT")); // names compare exactly
}

TEST_F(ArchiveRoundTrip, CompressesOnlyWhenItSavesMoreThanFivePercent) {
    const auto& ninety = files[3].second;
    const auto& ninetySix = files[4].second;
    // The fixtures really sit on both sides of the line.
    ASSERT_LT(zlibSize(ninety) * 100, ninety.size() * 92);
    ASSERT_GT(zlibSize(ninetySix) * 100, ninetySix.size() * 95);
    ASSERT_LT(zlibSize(ninetySix) * 100, ninetySix.size() * 100);

    struct Case { const char* name; bool bCompressed; };
    for (Case c : {Case{"readme.txt", true}, Case{"gfx/ninety.bin", true}, Case{"gfx/ninety-six.bin", false},
                   Case{"gfx/font/font-tiny.tga", false}, Case{"sfx/empty.wav", false}}) {
        WadEntry* e = fm.findWadEntry(c.name);
        ASSERT_TRUE(e) << c.name;
        EXPECT_EQ(e->isCompressed(), c.bCompressed) << c.name;
        auto h = fm.open(c.name);
        // Compressed entries come inflated in memory; plain ones straight from the archive.
        EXPECT_EQ(dynamic_cast<BufferFile*>(h.get()) != nullptr, c.bCompressed) << c.name;
        EXPECT_EQ(dynamic_cast<DiskFile*>(h.get()) != nullptr, !c.bCompressed) << c.name;
    }
}

TEST_F(ArchiveRoundTrip, PlainEntryHandleReadsOnlyItsEntry) {
    WadEntry* e = fm.findWadEntry("gfx/font/font-tiny.tga");
    ASSERT_TRUE(e);
    std::int32_t size = 0;
    auto h = fm.open("gfx/font/font-tiny.tga", &size);
    EXPECT_EQ(size, 5000);
    std::vector<std::uint8_t> buf(100000);
    EXPECT_EQ(h->read(buf.data(), 100000), 5000);
    EXPECT_EQ(h->read(buf.data(), 100000), 0);
    // The bytes are those at the recorded offset of the archive file.
    auto raw = readFile(archive);
    EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + 5000, raw.begin() + e->offset));
}

TEST_F(ArchiveRoundTrip, ArchiveNameGivesTheMarkerEntry) {
    std::size_t before = fm.directory.size();
    EXPECT_EQ(before, files.size() + 1);
    fm.useWad(archive); // already mounted: nothing added
    EXPECT_EQ(fm.directory.size(), before);

    std::int32_t size = -1;
    auto h = fm.open(archive, &size);
    EXPECT_EQ(size, 0);
    EXPECT_TRUE(dynamic_cast<DiskFile*>(h.get()));
    char c;
    EXPECT_EQ(h->read(&c, 1), 0);
}

TEST(ArchiveMount, FirstArchiveWinsForRepeatedName) {
    fs::path dir = scratchDir();
    writeText(dir / "a" / "shared.txt", "from a");
    writeText(dir / "b" / "shared.txt", "from b, longer");
    writeText(dir / "b" / "only-b.txt", "b alone");
    std::string a = (dir / "a.dat").string(), b = (dir / "b.dat").string();
    ASSERT_EQ(tovpack("c " + shellArg(a) + " " + shellArg(dir / "a")), 0);
    ASSERT_EQ(tovpack("c " + shellArg(b) + " " + shellArg(dir / "b")), 0);
    FileManager fm;
    fm.useWad(a);
    fm.useWad(b);
    EXPECT_EQ(fm.currentWadName, b);
    EXPECT_EQ(readWhole(fm, "shared.txt"), (std::vector<std::uint8_t>{'f', 'r', 'o', 'm', ' ', 'a'}));
    EXPECT_EQ(fm.findWadEntry("shared.txt")->wadName, a);
    EXPECT_EQ(fm.findWadEntry("only-b.txt")->wadName, b);
}

TEST(ArchiveMount, UnmaskedNamesAndRepeatedNamesInOneArchive) {
    fs::path dir = scratchDir();
    // Two entries of one name (the first wins) and one stored without the mask.
    std::vector<RawRecord> records = {
        {"dup.txt", 8 + 3 * 92, 3, 3, true},
        {"dup.txt", 8 + 3 * 92 + 3, 3, 3, true},
        {"plain-name.txt", 8 + 3 * 92 + 6, 2, 2, false},
    };
    std::string data = "onetwoOK";
    writeFile(dir / "raw.dat", rawArchive(WAD_VERSION, 3, records, {data.begin(), data.end()}));
    FileManager fm;
    fm.useWad((dir / "raw.dat").string());
    EXPECT_EQ(readWhole(fm, "dup.txt"), (std::vector<std::uint8_t>{'o', 'n', 'e'}));
    EXPECT_EQ(readWhole(fm, "plain-name.txt"), (std::vector<std::uint8_t>{'O', 'K'}));
}

TEST(ArchiveMount, WithoutArchivesInUseMountingOnlyNamesTheArchive) {
    FileManager fm(false, false);
    fm.useWad("does-not-exist.dat"); // not opened, so not fatal
    EXPECT_EQ(fm.currentWadName, "does-not-exist.dat");
    EXPECT_TRUE(fm.directory.empty());
}

TEST(ArchiveWriter, FivePercentRuleAndStorableNames) {
    struct Ratio { std::size_t compressed, uncompressed; bool bWorth; };
    for (Ratio r : {Ratio{94, 100, true}, Ratio{95, 100, false}, Ratio{96, 100, false}, Ratio{90, 100, true},
                    Ratio{0, 0, false}, Ratio{8, 0, false}, Ratio{1899, 2000, true}, Ratio{1900, 2000, false}})
        EXPECT_EQ(WadWriter::worthCompressing(r.compressed, r.uncompressed), r.bWorth)
            << r.compressed << "/" << r.uncompressed;

    struct Name { std::string name; bool bOk; };
    for (const Name& n : {Name{"gfx/font/font-tiny.tga", true}, Name{std::string(79, 'a'), true},
                          Name{std::string(80, 'a'), false}, Name{"", false}, Name{"\xC3\xA9t\xC3\xA9.txt", false},
                          Name{"caf\xC3\xA9.txt", true}, Name{std::string("a\0b", 3), false}})
        EXPECT_EQ(WadWriter::checkName(n.name) == nullptr, n.bOk) << n.name;
}

// Archives are written while the game runs (creation mode writes at exit,
// after the last draws): the padding must leave the game's sequence where it
// was, and stay the bytes that the engine's generator from the fixed seed
// gives, so that archives stay reproducible.
TEST(ArchiveWriter, PaddingLeavesTheEngineSequenceAlone) {
    fs::path dir = scratchDir();
    std::string wad = (dir / "pad.dat").string();
    std::vector<WadWriter::Source> sources = {{"a.txt", "a"}, {"b.txt", "b"}};
    auto readSource = [](const WadWriter::Source&, std::vector<std::uint8_t>& out) {
        out = prose(10);
        return true;
    };
    qelSrand(1234);
    std::vector<int> expected = {qelRand(), qelRand(), qelRand()};
    qelSrand(1234);
    std::string error;
    ASSERT_TRUE(WadWriter::write(wad, sources, false, readSource, nullptr, error)) << error;
    std::vector<int> after = {qelRand(), qelRand(), qelRand()};
    EXPECT_EQ(after, expected);

    std::vector<std::uint8_t> bytes = readFile(wad);
    ASSERT_GE(bytes.size(), std::size_t(WAD_HEADER_SIZE + 2 * WAD_RECORD_SIZE));
    qelSrand(WadWriter::PADDING_SEED);
    for (int r = 0; r < 2; ++r) {
        const std::uint8_t* name = bytes.data() + WAD_HEADER_SIZE + r * WAD_RECORD_SIZE;
        for (int k = 0; k < WAD_NAME_FIELD; ++k) {
            int padding = qelRand() % 255;
            if (k > 5) { // past "a.txt" and its NUL
                EXPECT_EQ(name[k] ^ WAD_NAME_MASK, padding) << r << " " << k;
            }
        }
    }
}

// An archive that cannot be created gets no file, but every progress line is
// still logged.
TEST(ArchiveWriter, UncreatableArchiveStillLogsEveryLine) {
    fs::path dir = scratchDir();
    std::string wad = (dir / "missing" / "made.dat").string();
    std::vector<WadWriter::Source> sources = {{"a.txt", "a"}, {"b.bin", "b"}};
    auto readSource = [](const WadWriter::Source& s, std::vector<std::uint8_t>& out) {
        out = s.name == "a.txt" ? prose(3000) : noise(100, 4);
        return true;
    };
    std::vector<std::string> lines;
    std::string error;
    EXPECT_FALSE(WadWriter::write(wad, sources, true, readSource,
                                  [&lines](const std::string& line) { lines.push_back(line); }, error));
    EXPECT_NE(error.find("Cannot create"), std::string::npos) << error;
    EXPECT_EQ(lines, (std::vector<std::string>{"Writing: WAD " + wad + " (2 entries).",
                                               "Compression NOT worth it for file b.bin", "Writing: a.txt (3000 bytes).",
                                               "Writing: b.bin (100 bytes)."}));
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

// Creation mode records what a run opens and writes the archive when the
// file manager goes away; the result mounts like a packed one.
TEST(ArchiveCreation, RecordsOpenedFilesAndWritesThemAtTheEnd) {
    fs::path dir = scratchDir();
    // Entry names are the names the program asks for: relative ones here.
    fs::current_path(dir);
    std::string big = "big.txt", small = "sub/small.bin", wad = "made.dat";
    writeFile(big, prose(30000));
    writeFile(small, noise(300, 9));
    writeText(std::string(90, 'n'), "a name too long for an archive");
    {
        FileManager fm(true, false, true);
        fm.useWad(wad);
        EXPECT_TRUE(fm.directory.empty()); // nothing mounted in creation mode
        fm.open(big);
        fm.open(small);
        fm.open(big); // already recorded
        fm.open(std::string(90, 'n')); // cannot be stored: not recorded
        fm.bForceDisk = true;
        fm.open("./big.txt"); // forced reads are not recorded
        fm.bForceDisk = false;
        ASSERT_EQ(fm.directory.size(), 2u);
        EXPECT_EQ(fm.directory.at(big).wadName, wad);
        EXPECT_EQ(fm.directory.at(big).uncompressedSize, 30000);
    }
    FileManager reader;
    reader.useWad(wad);
    EXPECT_EQ(reader.directory.size(), 3u); // two entries and the marker
    EXPECT_TRUE(reader.findWadEntry(big)->isCompressed());
    EXPECT_FALSE(reader.findWadEntry(small)->isCompressed());
    EXPECT_EQ(readWhole(reader, big), prose(30000));
    EXPECT_EQ(readWhole(reader, small), noise(300, 9));
}
