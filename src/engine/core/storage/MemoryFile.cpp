#include "engine/core/storage/MemoryFile.h"

#include "engine/core/engine/Qel.h"
#include "engine/core/storage/BufferFile.h"
#include "engine/core/storage/FileManager.h"

#include <algorithm>
#include <cstring>

MemoryFile::MemoryFile(const std::string& fileName) { readWhole(fileName); }

void MemoryFile::readWhole(const std::string& fileName) {
    pData.reset();
    size = 0;
    if (fileName.empty())
        return;
    std::unique_ptr<FileManager> diskOnly;
    FileManager* files = &FileManager::engineOrDisk(diskOnly);
    std::int32_t length = 0;
    std::unique_ptr<FileHandle> h = files->open(fileName, &length);
    if (length <= 0)
        return;
    // An inflated archive entry is already the whole file: take its buffer.
    if (auto* b = dynamic_cast<BufferFile*>(h.get()); b && b->position == 0 && b->size == length) {
        pData = std::move(b->data);
        size = length;
        b->size = 0;
        return;
    }
    pData = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(length));
    size = length;
    // A file that shrank since it was measured leaves zeros, not stale heap.
    std::int32_t got = std::max(h->read(pData.get(), length), 0);
    std::memset(pData.get() + got, 0, static_cast<std::size_t>(length - got));
}

MemoryFile::~MemoryFile() = default;
