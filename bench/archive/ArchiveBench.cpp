// Reads every entry of a packed archive of the game's size through the file
// manager, against inflating and copying the same entries already in memory.
// Prints one line:
//   BENCH archive ours=<MB/s> peer=<MB/s> unit=MB/s speedup=<ours/peer>
#include "engine/core/storage/FileManager.h"
#include "engine/core/storage/WadWriter.h"

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int ENTRIES = 320;
// Each round times both sides once, and the fastest of the five is reported for each, so a round
// slowed by a cold cache or other work does not count.
constexpr int ROUNDS = 5;

struct Entry {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

// Mixed content: half the entries compress well (text, uncompressed
// images), half not at all (encoded sound and pictures).
std::vector<Entry> makeEntries() {
    // The fixed seed gives the same sizes and bytes on every run, so results can be compared
    // between runs.
    std::mt19937 gen(1234);
    std::vector<Entry> entries;
    for (int i = 0; i < ENTRIES; ++i) {
        // Sizes run from 4096 to 4096 + 389119 = 393215 bytes. The read buffer in main must stay
        // at least that large.
        std::size_t size = 4096 + gen() % (380 * 1024);
        Entry e;
        e.name = (i % 2 ? "sfx/sound" : "gfx/image") + std::to_string(i) + (i % 2 ? ".ogg" : ".tga");
        e.bytes.resize(size);
        if (i % 2) {
            for (auto& b : e.bytes)
                b = static_cast<std::uint8_t>(gen());
        } else {
            // Runs of a few colours with noise, like flat artwork.
            std::uint8_t colour = 0;
            for (std::size_t k = 0; k < size; ++k) {
                // A new colour is drawn about once in 64 bytes, from 0, 32, ... 224. With noise of
                // 0 to 3 the largest byte is 227, so the sum never wraps.
                if (gen() % 64 == 0)
                    colour = static_cast<std::uint8_t>(gen() % 8 * 32);
                e.bytes[k] = static_cast<std::uint8_t>(colour + (gen() % 4));
            }
        }
        entries.push_back(std::move(e));
    }
    return entries;
}

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

} // namespace

int main() {
    // The random suffix keeps benchmarks running at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("tov-bench-archive-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    std::vector<Entry> entries = makeEntries();
    std::size_t total = 0;
    std::vector<WadWriter::Source> sources;
    for (const Entry& e : entries) {
        total += e.bytes.size();
        sources.push_back({e.name, ""});
    }
    // Only the source list is sorted, as text, so image10 comes before image2. The entries keep
    // their generation order, which both timed loops follow.
    std::sort(sources.begin(), sources.end(),
              [](const WadWriter::Source& a, const WadWriter::Source& b) { return a.name < b.name; });
    // Sources carry names taken from the entries, so the search by name finds the bytes in memory
    // and no source files are needed on disk.
    auto readSource = [&](const WadWriter::Source& s, std::vector<std::uint8_t>& out) {
        for (const Entry& e : entries)
            if (e.name == s.name)
                out = e.bytes;
        return true;
    };
    std::string wad = (dir / "bench.dat").string();
    std::string error;
    if (!WadWriter::write(wad, sources, true, readSource, nullptr, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }

    FileManager fm;
    fm.useWad(wad);

    // The peer's input: each entry's stored bytes, as the archive holds them.
    struct Stored {
        std::vector<std::uint8_t> bytes;
        std::size_t uncompressedSize;
        bool bCompressed;
    };
    std::vector<Stored> stored;
    {
        std::ifstream in(wad, std::ios::binary);
        // The whole archive is read before any timing, so the peer's figure holds no file access.
        std::vector<char> all((std::istreambuf_iterator<char>(in)), {});
        for (const Entry& e : entries) {
            const WadEntry* w = fm.findWadEntry(e.name);
            // The offset counts from the start of the archive file, which is also the start of
            // this copy.
            const auto* p = reinterpret_cast<const std::uint8_t*>(all.data()) + w->offset;
            stored.push_back({std::vector<std::uint8_t>(p, p + w->storedSize), e.bytes.size(), w->isCompressed()});
        }
    }

    // 524288 bytes, above the largest entry of 393215, and shared by both sides so neither pays
    // for allocating output.
    std::vector<std::uint8_t> buffer(512 * 1024);
    std::size_t check = 0;
    auto bestOurs = std::chrono::steady_clock::duration::max();
    auto bestPeer = bestOurs;
    for (int round = 0; round < ROUNDS; ++round) {
        auto t0 = std::chrono::steady_clock::now();
        // Finding and opening each entry is timed along with reading it.
        for (const Entry& e : entries) {
            std::int32_t size = 0;
            std::unique_ptr<FileHandle> h = fm.open(e.name, &size);
            check += static_cast<std::size_t>(h->read(buffer.data(), size));
        }
        auto t1 = std::chrono::steady_clock::now();
        for (const Stored& s : stored) {
            if (s.bCompressed) {
                // uncompress takes the buffer's capacity in n and leaves the inflated length
                // there, so n is set afresh for each entry.
                uLongf n = static_cast<uLongf>(buffer.size());
                uncompress(buffer.data(), &n, s.bytes.data(), static_cast<uLong>(s.bytes.size()));
                check += n;
            } else {
                std::memcpy(buffer.data(), s.bytes.data(), s.bytes.size());
                check += s.bytes.size();
            }
        }
        auto t2 = std::chrono::steady_clock::now();
        bestOurs = std::min(bestOurs, t1 - t0);
        bestPeer = std::min(bestPeer, t2 - t1);
    }
    fs::remove_all(dir);
    // Both sides deliver every entry's full size in each round, so the sum must be 2 * 5 = 10
    // times the total.
    if (check != total * 2 * ROUNDS) {
        std::fprintf(stderr, "bench archive: read %zu bytes, expected %zu\n", check, total * 2 * ROUNDS);
        return 1;
    }
    // Throughput counts uncompressed bytes, also for entries stored compressed.
    double mb = static_cast<double>(total) / (1024.0 * 1024.0);
    double ours = mb / seconds(bestOurs), peer = mb / seconds(bestPeer);
    // A speedup above 1 means the file manager beat the in-memory peer.
    std::printf("BENCH archive ours=%.1f peer=%.1f unit=MB/s speedup=%.3f\n", ours, peer, ours / peer);
    return 0;
}
