#pragma once
// Clocks in the shape of the Windows multimedia and performance counters,
// both on CLOCK_MONOTONIC. Any thread may call them.
#include "platform/win32/WinTypes.h"

// Milliseconds since an arbitrary start, wrapping at 2^32.
DWORD timeGetTime();

// The high-resolution counter; its frequency is fixed at 1,000,000,000 counts per second.
BOOL QueryPerformanceCounter(std::int64_t* pCount);
BOOL QueryPerformanceFrequency(std::int64_t* pFrequency);

// Seconds since 1970 (UTC).
std::int64_t currentUnixTime();
