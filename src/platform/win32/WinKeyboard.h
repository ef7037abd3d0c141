#pragma once
// Key-to-character translation in the shape of MapVirtualKeyA and ToAscii,
// following the current keyboard layout. A "virtual key" here is the
// layout's unshifted key symbol of a PC set-1 scan code.
#include "platform/win32/WinTypes.h"

constexpr UINT MAPVK_VSC_TO_VK = 1;
constexpr BYTE VK_SHIFT = 0x10;

// With MAPVK_VSC_TO_VK: the virtual key of a scan code, 0 when it has none.
UINT MapVirtualKeyA(UINT code, UINT mapType);

// Translates a virtual key against a 256-byte key state (only VK_SHIFT's
// high bit is consulted) into one cp1252 character; returns 1 with the
// character in *out, or 0 when the key gives no character.
int ToAscii(UINT virtualKey, UINT scanCode, const BYTE* keyState, WORD* out, UINT flags);

// The code page 1252 byte of a Unicode code point, or -1 when the code page
// lacks it. Typed text reaches the engine in this code page.
int toCodePage1252(unsigned codePoint);
