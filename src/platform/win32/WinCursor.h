#pragma once
// Placing the system cursor, for the moment the program hands the mouse back
// to the desktop.
#include "platform/win32/WinTypes.h"

// Moves the system cursor to a point of the window's client area, in pixels
// from its top-left corner. FALSE when there is no such window.
BOOL setCursorClientPos(HWND hWnd, float x, float y);
