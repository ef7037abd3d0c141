#pragma once
// Scratch folders, small file helpers and a hand-made archive builder for the
// storage tests. Each test gets its own folder, since ctest runs every test
// case as its own process in parallel.
#include "engine/core/engine/Qel.h"
#include "engine/core/storage/WadEntry.h"
#include "frontend/global/FrontEndPaths.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sys/wait.h>
#include <string>
#include <vector>

namespace storagetest {

namespace fs = std::filesystem;

inline fs::path scratchDir() { return testsupport::scratchFolder("storage"); }

// A scratch folder with run/ as the current folder, appdata/ as the drive of
// the data folder (U3_APP_DATA_PATH) and itself as home: the log and the
// crash files then lie in appdata/2.90/.
class LogFolders : public testing::Test {
protected:
    void SetUp() override {
        dir = scratchDir();
        fs::create_directories(dir / "run");
        fs::create_directories(dir / "appdata");
        setenv("U3_APP_DATA_PATH", (dir / "appdata").c_str(), 1);
        setenv("HOME", dir.c_str(), 1);
        fs::current_path(dir / "run");
        // The log and the fatal path name their files after the game, as
        // the program's start-up gives it to the engine.
        Qel::application = frontEndApplication();
    }
    void TearDown() override { Qel::application = {}; }
    fs::path dir;
};

inline void writeFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    if (path.has_parent_path())
        fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void writeText(const fs::path& path, const std::string& text) {
    writeFile(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

inline std::vector<std::uint8_t> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline std::string readText(const fs::path& path) {
    auto b = readFile(path);
    return std::string(b.begin(), b.end());
}

// Bytes that zlib cannot shrink.
inline std::vector<std::uint8_t> noise(std::size_t n, std::uint32_t seed) {
    std::mt19937 gen(seed);
    std::vector<std::uint8_t> v(n);
    for (auto& b : v)
        b = static_cast<std::uint8_t>(gen());
    return v;
}

// Text that zlib shrinks a lot.
inline std::vector<std::uint8_t> prose(std::size_t n) {
    static const std::string line = "The quick brown fox jumps over the lazy dog. ";
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<std::uint8_t>(line[i % line.size()]);
    return v;
}

// Runs the packer of this build; returns its exit status.
inline int tovpack(const std::string& args) {
    std::string cmd = std::string(TOV_BIN_DIR) + "/tovpack " + args + " >/dev/null 2>&1";
    int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

inline std::string shellArg(const fs::path& p) { return "'" + p.string() + "'"; }

// A directory record for hand-made archives.
struct RawRecord {
    std::string name;
    std::int32_t offset = 0;
    std::int32_t uncompressedSize = 0;
    std::int32_t storedSize = 0;
    bool bMasked = true;
    bool bNoNul = false; // fill the whole field, leaving no NUL
};

inline void putInt(std::vector<std::uint8_t>& v, std::size_t at, std::int32_t value) {
    std::uint32_t u = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        v[at + i] = static_cast<std::uint8_t>(u >> (8 * i));
}

// Header, records and data exactly as given; offsets are not adjusted.
inline std::vector<std::uint8_t> rawArchive(std::int32_t version, std::int32_t count,
                                            const std::vector<RawRecord>& records,
                                            const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> v(WAD_HEADER_SIZE + records.size() * WAD_RECORD_SIZE, 0);
    putInt(v, 0, version);
    putInt(v, 4, count);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const RawRecord& r = records[i];
        std::size_t at = WAD_HEADER_SIZE + i * WAD_RECORD_SIZE;
        for (int k = 0; k < WAD_NAME_FIELD; ++k)
            v[at + k] = r.bNoNul ? 'x' : 0;
        for (std::size_t k = 0; k < r.name.size() && k < WAD_NAME_FIELD; ++k)
            v[at + k] = static_cast<std::uint8_t>(r.name[k]);
        if (r.bMasked)
            for (int k = 0; k < WAD_NAME_FIELD; ++k)
                v[at + k] ^= WAD_NAME_MASK;
        putInt(v, at + WAD_NAME_FIELD, r.offset);
        putInt(v, at + WAD_NAME_FIELD + 4, r.uncompressedSize);
        putInt(v, at + WAD_NAME_FIELD + 8, r.storedSize);
    }
    v.insert(v.end(), data.begin(), data.end());
    return v;
}

} // namespace storagetest
