#include "platform/win32/WinMemory.h"

#include <malloc.h>

namespace {
constexpr int MMAP_THRESHOLD = 128 * 1024;
constexpr int TRIM_THRESHOLD = 4 * 1024 * 1024;
} // namespace

void limitRetainedHeap() {
    // Setting either fixes both: the allocator stops moving them itself.
    mallopt(M_MMAP_THRESHOLD, MMAP_THRESHOLD);
    mallopt(M_TRIM_THRESHOLD, TRIM_THRESHOLD);
}

void releaseFreedHeap() { malloc_trim(0); }
