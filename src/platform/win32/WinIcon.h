#pragma once
// The main window's icon, read from a BMP file (with or without alpha).
#include "platform/win32/WinTypes.h"

// False when the file cannot be read; the window keeps the desktop's icon.
bool setWindowIconFromFile(HWND hWnd, const char* bmpPath);
