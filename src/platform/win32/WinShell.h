#pragma once
// Opening a link or a document with the desktop's handler, in the shape the
// shell calls: ShellExecuteA (no verb, SW_SHOWNORMAL). The target is handed
// to "xdg-open" as one argument, through no shell, and the call does not
// wait for it. A value above 32 means the handler was started; on failure
// (no handler, or it could not be started) the value is 0 and errno holds the
// reason, for the caller to log: a browser that does not open is no error of
// the program's.
#include "platform/win32/WinTypes.h"

HINSTANCE ShellExecuteA(HWND hWnd, const char* operation, const char* file, const char* parameters,
                        const char* directory, int showCmd);
