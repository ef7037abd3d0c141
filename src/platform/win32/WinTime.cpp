/*
 * Both tick counters share one monotonic reading, so setting the wall clock does not move them;
 * currentUnixTime does follow it.
 */
#include "platform/win32/WinTime.h"

#include <cstring>
#include <ctime>

namespace {
std::int64_t monotonicNanoseconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}
} // namespace

// The cast keeps the low 32 bits.
DWORD timeGetTime() { return static_cast<DWORD>(monotonicNanoseconds() / 1000000LL); }

BOOL QueryPerformanceCounter(std::int64_t* pCount) {
    if (!pCount)
        return FALSE;
    *pCount = monotonicNanoseconds();
    return TRUE;
}

BOOL QueryPerformanceFrequency(std::int64_t* pFrequency) {
    if (!pFrequency)
        return FALSE;
    *pFrequency = 1000000000LL;
    return TRUE;
}

std::int64_t currentUnixTime() { return static_cast<std::int64_t>(std::time(nullptr)); }

// Comparing bytes works because the fields (4 + 2 + 2 + 8) leave no padding.
bool operator==(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }
