#include "platform/win32/WinMemory.h"

#include <malloc.h>

namespace {
constexpr int THRESHOLD = 128 * 1024;
}

void limitRetainedHeap() {
    mallopt(M_MMAP_THRESHOLD, THRESHOLD);
    mallopt(M_TRIM_THRESHOLD, THRESHOLD);
}

void releaseFreedHeap() { malloc_trim(0); }
