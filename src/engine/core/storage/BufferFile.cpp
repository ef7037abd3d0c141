/*
 * Serves sequential reads from an owned block of memory.
 */
#include "engine/core/storage/BufferFile.h"

#include <algorithm>
#include <cstring>

BufferFile::BufferFile(std::int32_t size)
    : size(std::max<std::int32_t>(size, 0)), data(std::make_unique_for_overwrite<std::uint8_t[]>(
                                                  static_cast<std::size_t>(std::max<std::int32_t>(size, 0)))) {}

BufferFile::~BufferFile() = default;

std::int32_t BufferFile::read(void* buffer, std::int32_t count) {
    // A negative count becomes 0 and the bytes left cap the rest: with size 10 and position 8,
    // asking for 5 copies 2.
    std::int32_t n = std::min(std::max<std::int32_t>(count, 0), size - position);
    if (n <= 0)
        return 0;
    std::memcpy(buffer, data.get() + position, static_cast<std::size_t>(n));
    position += n;
    return n;
}
