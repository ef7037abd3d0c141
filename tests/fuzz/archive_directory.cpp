// Fuzzes the data archive's directory reader with whole archive images: it
// must never read out of bounds, and every entry it accepts must lie inside
// the archive with a name that the writer could have stored.
#include "engine/core/storage/WadReader.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::int64_t length = static_cast<std::int64_t>(size);
    std::string problem;
    std::int64_t claimed = WadReader::directoryBytes(data, size, length, problem);
    std::vector<WadEntry> entries;
    WadStatus status = WadReader::readDirectory(data, size, length, "fuzz.dat", entries, problem);
    if (status == WadStatus::Ok) {
        if (claimed < 0 || claimed > length)
            __builtin_trap();
        for (const WadEntry& e : entries) {
            if (e.offset < 0 || e.storedSize < 0 || e.uncompressedSize < 0 ||
                static_cast<std::int64_t>(e.offset) + e.storedSize > length || e.name.size() >= 80 ||
                e.name.find('\0') != std::string::npos)
                __builtin_trap();
        }
    } else if (problem.empty()) {
        __builtin_trap();
    }
    return 0;
}
