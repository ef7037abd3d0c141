#pragma once
// A readable block of memory, filled by its creator (an inflated archive
// entry). Reads advance a position; past the end they return 0.
#include "engine/core/storage/FileHandle.h"

#include <cstdint>
#include <memory>

class BufferFile : public FileHandle {
public:
    // Allocates size bytes, uninitialised (size below 0 counts as 0).
    explicit BufferFile(std::int32_t size);
    ~BufferFile() override;

    // Copies min(count, size - position) bytes and advances the position.
    std::int32_t read(void* buffer, std::int32_t count) override;

    std::int32_t size = 0;
    std::unique_ptr<std::uint8_t[]> data; // size bytes, owned
    std::int32_t position = 0;
};
