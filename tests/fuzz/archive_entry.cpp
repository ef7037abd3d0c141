// Whole data archives over arbitrary bytes, mounted and every entry opened
// and read as the game reads its data: plain entries straight from the
// archive, compressed ones inflated in memory. A damaged archive or entry
// ends on the fatal path (an accepted outcome here); anything the file
// manager hands out reads exactly the size it announced.
#include "FatalRefusal.h"
#include "ScratchFolder.h"

#include "engine/core/storage/FileManager.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string archivePath;

void openEveryEntry(FileManager& files) {
    std::vector<std::string> names;
    for (const auto& [name, entry] : files.directory)
        if (name != archivePath)
            names.push_back(name);
    std::vector<std::uint8_t> bytes;
    for (const std::string& name : names) {
        std::int32_t size = -1;
        std::unique_ptr<FileHandle> file = files.open(name, &size);
        if (!file || size < 0 || size != files.findWadEntry(name)->uncompressedSize)
            __builtin_trap();
        bytes.resize(static_cast<std::size_t>(size) + 1);
        // A read never gives more than the entry holds, even when asked for more.
        if (file->read(bytes.data(), size + 1) != size)
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    archivePath = scratchFolder() + "/fuzz.dat";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (256u << 10))
        return 0;
    FILE* f = std::fopen(archivePath.c_str(), "wb");
    if (!f)
        std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    FileManager files(false, true, false);
    endsFatally([&] {
        files.useWad(archivePath);
        openEveryEntry(files);
    });
    return 0;
}
