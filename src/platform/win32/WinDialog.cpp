/*
 * Shows a message in an SDL box when boxes are allowed and a real display is open, and otherwise
 * prints it to standard error. MessageBoxA never starts the video subsystem itself, so a caller
 * without a window has to run openDisplayForMessages first.
 */
#include "platform/win32/WinDialog.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// Automated runs (the test suite, CI) set TOV_NO_DIALOGS: nobody is there to
// close a box, so the text goes to standard error instead.
bool dialogsAllowed() {
    const char* off = std::getenv("TOV_NO_DIALOGS");
    // Unset, empty and "0" all leave boxes allowed; other text, even "no", turns them off.
    return !off || !*off || std::strcmp(off, "0") == 0;
}

bool displayOpen() {
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    // These two drivers start successfully but put nothing on a screen, so a blocking box could
    // not be closed.
    return driver && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
}
} // namespace

bool openDisplayForMessages() {
    if (!dialogsAllowed())
        return false;
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    return displayOpen();
}

bool showMessageBoxOnDisplay(const char* text, const char* caption, UINT type) {
    if (!dialogsAllowed() || !displayOpen())
        return false;
    Uint32 flags = (type & MB_ICONERROR) ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    return SDL_ShowSimpleMessageBox(flags, caption ? caption : "", text ? text : "", nullptr) == 0;
}

int MessageBoxA(HWND, const char* text, const char* caption, UINT type) {
    if (!text)
        text = "";
    if (!caption)
        caption = "";
    if (showMessageBoxOnDisplay(text, caption, type))
        return IDOK;
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
    return 0;
}
