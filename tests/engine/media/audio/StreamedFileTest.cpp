// A music file read a piece at a time where it lies: from a plain archive
// entry between neighbours (only its own bytes), from a compressed entry
// (inflated by the file manager) and from the disk.
#include "engine/core/engine/Qel.h"
#include "engine/core/storage/BufferFile.h"
#include "engine/core/storage/DiskFile.h"
#include "engine/core/storage/FileManager.h"
#include "engine/core/storage/WadWriter.h"
#include "engine/media/audio/StreamedFile.h"
#include "frontend/global/FrontEndPaths.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Packs four generated files into an archive, then checks that StreamedFile returns exactly the
// same bytes whether the source is a plain entry, a compressed entry or a loose disk file. SetUp()
// keeps each file's bytes in files, writes them under data, builds the archive from those copies
// and gives it to the engine's file manager. The tests open entries by name and compare what they
// read with bytesOf(). The engine must exist before a StreamedFile is opened, because the file
// manager is reached through it.
std::vector<std::uint8_t> noise(std::size_t n, std::uint32_t seed) {
    std::vector<std::uint8_t> v(n);
    for (auto& b : v) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(seed >> 24);
    }
    return v;
}

// The stream is a temporary that closes at the end of the statement, so the bytes are on disk
// before the archive writer opens the file.
void writeFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class StreamedFiles : public testing::Test {
protected:
    void SetUp() override {
        dir = testsupport::scratchFolder("streamed");
        std::vector<std::uint8_t> text;
        // Each line is 32 bytes, so the loop stops after 938 lines with 30016 bytes. Such
        // repetitive text shrinks when packed, unlike the noise.
        for (int i = 0; text.size() < 30000; ++i)
            for (char c : "the same line again and again " + std::to_string(i % 7) + "\n")
                text.push_back(static_cast<std::uint8_t>(c));
        // The plain file is listed between two others with different seeds, so a read that strays
        // past either end brings in bytes that do not match.
        files = {{"sfx/before.bin", noise(3000, 1)},
                 {"sfx/music/plain.ogg", noise(20000, 2)},
                 {"sfx/after.bin", noise(3000, 3)},
                 {"sfx/music/squeezed.ogg", text}};
        std::vector<WadWriter::Source> sources;
        for (auto& [name, bytes] : files) {
            writeFile(dir / "data" / name, bytes);
            sources.push_back({name, (dir / "data" / name).string()});
        }
        archive = (dir / "game.dat").string();
        std::string error;
        // If this fails, the test body is skipped but TearDown() still runs; engine is then null,
        // and deleting it does nothing.
        ASSERT_TRUE(WadWriter::write(
            archive, sources, true,
            [](const WadWriter::Source& s, std::vector<std::uint8_t>& out) {
                std::ifstream in(s.path, std::ios::binary);
                out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
                return true;
            },
            [](const std::string&) {}, error))
            << error;
        engine = new Qel(QelWithoutServices{}, frontEndApplication());
        engine->pFileManager = new FileManager();
        engine->pFileManager->useWad(archive);
    }
    void TearDown() override {
        delete engine;
        qel = nullptr;
        fs::remove_all(dir);
    }
    // Returns a reference into files, valid as long as that vector is unchanged. An unknown name
    // throws instead of giving an empty expectation.
    const std::vector<std::uint8_t>& bytesOf(const std::string& name) {
        for (auto& [n, b] : files)
            if (n == name)
                return b;
        throw std::runtime_error(name);
    }

    fs::path dir;
    std::string archive;
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
    Qel* engine = nullptr;
};

TEST_F(StreamedFiles, ReadAndMovedAnywhereInTheFileItGivesOnlyTheFilesBytes) {
    const struct {
        const char* what;
        const char* name;
        bool bDisk;
    } cases[] = {
        {"a plain archive entry between two others", "sfx/music/plain.ogg", false},
        {"a compressed archive entry", "sfx/music/squeezed.ogg", false},
        {"a file on the disk", "sfx/music/plain.ogg", true},
    };
    // The cases below depend on how the writer stored the two entries, so that is settled first.
    ASSERT_FALSE(engine->pFileManager->findWadEntry("sfx/music/plain.ogg")->isCompressed());
    ASSERT_TRUE(engine->pFileManager->findWadEntry("sfx/music/squeezed.ogg")->isCompressed());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine->pFileManager->bForceDisk = c.bDisk;
        // Names are relative, so the disk case opens its file from inside the data folder. The old
        // folder is restored before any read, which means reading must not look the path up again.
        fs::path previous = fs::current_path();
        if (c.bDisk)
            fs::current_path(dir / "data");
        StreamedFile f(c.name);
        if (c.bDisk)
            fs::current_path(previous);
        const std::vector<std::uint8_t>& expected = bytesOf(c.name);
        ASSERT_EQ(f.size, static_cast<std::int32_t>(expected.size()));

        // In pieces from the start, and past the end: nothing of the neighbour.
        std::vector<std::uint8_t> whole, piece(777);
        // Only the got bytes are kept from each piece. For 20000 bytes that is 25 full reads of
        // 777, one of 575, then a 0 that ends the loop.
        for (std::int32_t got; (got = f.read(piece.data(), static_cast<std::int32_t>(piece.size()))) > 0;)
            whole.insert(whole.end(), piece.begin(), piece.begin() + got);
        EXPECT_EQ(whole, expected);
        EXPECT_EQ(f.read(piece.data(), 10), 0);

        // Moved back into the middle, and to just before the end.
        const std::size_t middle = expected.size() / 2;
        ASSERT_TRUE(f.seek(static_cast<std::int64_t>(middle)));
        ASSERT_EQ(f.read(piece.data(), 100), 100);
        EXPECT_TRUE(std::equal(piece.begin(), piece.begin() + 100, expected.begin() + static_cast<long>(middle)));
        // Ten bytes remain, so a request for 100 comes back short with 10, and only those ten are
        // compared.
        ASSERT_TRUE(f.seek(f.size - 10));
        ASSERT_EQ(f.read(piece.data(), 100), 10);
        EXPECT_TRUE(std::equal(piece.begin(), piece.begin() + 10, expected.end() - 10));

        // The end itself is a valid position where reads give 0; one byte beyond it, or a negative
        // position, is refused. The file can still be moved and read after a refusal.
        EXPECT_TRUE(f.seek(f.size));
        EXPECT_EQ(f.read(piece.data(), 10), 0);
        EXPECT_FALSE(f.seek(f.size + 1));
        EXPECT_FALSE(f.seek(-1));
        ASSERT_TRUE(f.seek(0));
        ASSERT_EQ(f.read(piece.data(), 5), 5);
        EXPECT_TRUE(std::equal(piece.begin(), piece.begin() + 5, expected.begin()));
    }
}

// The constructor itself ends the process, so a caller never holds a StreamedFile without a file.
// The check runs in a child process and looks for the name in its error output.
TEST_F(StreamedFiles, AMissingFileIsFatalWhenItIsOpened) {
    EXPECT_DEATH(StreamedFile("sfx/music/missing.ogg"), "missing.ogg");
}

} // namespace
