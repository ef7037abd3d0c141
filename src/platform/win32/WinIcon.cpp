/*
 * Loads a BMP as an SDL surface, sets it as the window's icon and frees it again.
 */
#include "platform/win32/WinIcon.h"

#include <SDL2/SDL.h>

bool setWindowIconFromFile(HWND hWnd, const char* bmpPath) {
    if (!hWnd)
        return false;
    SDL_Surface* icon = SDL_LoadBMP(bmpPath);
    if (!icon)
        return false;
    SDL_SetWindowIcon(static_cast<SDL_Window*>(hWnd), icon);
    SDL_FreeSurface(icon);
    return true;
}
