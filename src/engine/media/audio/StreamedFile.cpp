/*
 * Serves one file to the audio library as bytes counted from 0, whether it is a file of its own, a
 * stretch of a larger file or a buffer in memory. The callbacks at the end turn the library's
 * calls into read() and seek(), which keep position in step with the handle's own cursor.
 */
#include "engine/media/audio/StreamedFile.h"

#include "engine/core/engine/Qel.h"
#include "engine/core/storage/BufferFile.h"
#include "engine/core/storage/DiskFile.h"
#include "engine/core/storage/FileManager.h"

#include <algorithm>
#include <climits>
#include <cstdio>

StreamedFile::StreamedFile(const std::string& fileName) {
    std::unique_ptr<FileManager> diskOnly;
    FileManager* files = &FileManager::engineOrDisk(diskOnly);
    std::int32_t length = 0;
    handle = files->open(fileName, &length);
    size = std::max(length, 0);
    // A file on the disk, or an entry the archive holds as it is, is a disk
    // file left at the file's first byte.
    if (auto* d = dynamic_cast<DiskFile*>(handle.get()); d && d->stream)
        base = std::ftell(d->stream);
}

StreamedFile::~StreamedFile() = default;

std::int32_t StreamedFile::read(void* buffer, std::int32_t count) {
    if (count <= 0 || position >= size)
        return 0;
    // With size 1000 and position 900, a request for 256 bytes is cut to 100.
    auto wanted = static_cast<std::int32_t>(std::min<std::int64_t>(count, size - position));
    std::int32_t got = std::max(handle->read(buffer, wanted), 0);
    position += got;
    return got;
}

bool StreamedFile::seek(std::int64_t offset) {
    // An offset equal to size is allowed; a read there gives 0.
    if (offset < 0 || offset > size)
        return false;
    if (auto* d = dynamic_cast<DiskFile*>(handle.get())) {
        // base is -1 when ftell failed. With base 5000, offset 20 goes to byte 5020 of the disk
        // file.
        if (base < 0 || !d->seek(base + offset))
            return false;
        // Reads stop at the file's end, not at the archive's.
        d->limitReads(static_cast<std::int32_t>(size - offset));
    } else if (auto* b = dynamic_cast<BufferFile*>(handle.get())) {
        b->position = static_cast<std::int32_t>(offset);
    } else if (offset != position) {
        // A handle of another kind is not moved, so only a seek to the current place succeeds.
        return false;
    }
    position = offset;
    return true;
}

namespace {
StreamedFile& fileOf(void* user) { return *static_cast<StreamedFile*>(user); }
} // namespace

const BASS_FILEPROCS StreamedFile::procs = {
    [](void*) {},
    [](void* user) -> std::uint64_t { return static_cast<std::uint64_t>(fileOf(user).size); },
    [](void* buffer, DWORD length, void* user) -> DWORD {
        // Capped before the cast, as a larger length would turn negative.
        std::int32_t got = fileOf(user).read(buffer, static_cast<std::int32_t>(std::min<DWORD>(length, INT32_MAX)));
        return static_cast<DWORD>(got);
    },
    [](std::uint64_t offset, void* user) -> BOOL {
        return offset <= static_cast<std::uint64_t>(INT32_MAX) && fileOf(user).seek(static_cast<std::int64_t>(offset));
    },
};
