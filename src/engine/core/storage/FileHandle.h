#pragma once
// A readable file handed out by the file manager: a DiskFile over a file
// stream or a BufferFile over a block of memory. The receiver owns the handle
// and destroys it through this base.
#include <cstdint>

class FileHandle {
public:
    virtual ~FileHandle() = default;
    // Reads up to count bytes into buffer and returns how many were read;
    // fewer (down to 0) at the end, never more than count.
    virtual std::int32_t read(void* buffer, std::int32_t count) = 0;
};
