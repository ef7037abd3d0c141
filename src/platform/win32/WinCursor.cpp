/*
 * Moves the mouse pointer within an SDL window, dropping fractions of a pixel.
 */
#include "platform/win32/WinCursor.h"

#include <SDL2/SDL.h>

BOOL setCursorClientPos(HWND hWnd, float x, float y) {
    if (!hWnd)
        return FALSE;
    SDL_WarpMouseInWindow(static_cast<SDL_Window*>(hWnd), static_cast<int>(x), static_cast<int>(y));
    return TRUE;
}
