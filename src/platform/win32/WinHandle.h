#pragma once
// The common base of the objects behind the win32 layer's handles, so that
// CloseHandle can release any of them. Internal to src/platform/win32.
#include "platform/win32/WinSync.h"

struct WinHandle {
    virtual ~WinHandle() = default;
};
