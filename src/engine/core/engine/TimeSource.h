#pragma once
// The platform clocks and waits the engine's time rests on, gathered in one
// table so that the frame clock and the frame pacer can be run on a clock a
// test drives. The engine uses the platform's table unless one is installed.
// Main thread only (install before the engine starts, restore after).
#include "platform/win32/WinSync.h"
#include "platform/win32/WinTime.h"

struct TimeSource {
    BOOL (*queryPerformanceFrequency)(std::int64_t* pFrequency);
    BOOL (*queryPerformanceCounter)(std::int64_t* pCount);
    DWORD (*timeGetTime)();
    MMRESULT (*timeGetDevCaps)(TIMECAPS* caps, UINT size);
    MMRESULT (*timeBeginPeriod)(UINT period);
    MMRESULT (*timeEndPeriod)(UINT period);
    MMRESULT (*timeSetEvent)(UINT delay, UINT resolution, const void* callback, DWORD_PTR user, UINT flags);
    MMRESULT (*timeKillEvent)(UINT timerId);
    DWORD (*waitForSingleObject)(HANDLE handle, DWORD milliseconds);
    void (*sleep)(DWORD milliseconds);

    // The table in use; never null.
    static const TimeSource& get();
    // Installs a table (null restores the platform's). The table must outlive its use.
    static void set(const TimeSource* source);
    static const TimeSource& platform();
};
