/*
 * Replaces Xlib's two process-wide error handlers with its own and keeps the previous ones in a
 * single static record. A protocol error about the watched window becomes a flag that the window
 * layer polls; an I/O error calls the shell's last-chance callback and ends the process.
 */
#include "platform/win32/WinXDisplay.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <X11/Xlib.h>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

struct Watch {
    Display* display = nullptr;
    Window window = 0;
    bool bGone = false;
    int (*previousError)(Display*, XErrorEvent*) = nullptr;
    int (*previousIOError)(Display*) = nullptr;
    void (*onDisplayLost)() = nullptr;
};

Watch w;

int onXError(Display* display, XErrorEvent* error) {
    if (display == w.display) {
        if (w.bGone)
            return 0;
        // The resource id must match as well, so a BadWindow about another window still reaches
        // the previous handler.
        bool bAboutWindow = error->error_code == BadWindow || error->error_code == BadDrawable;
        if (bAboutWindow && error->resourceid == w.window) {
            w.bGone = true;
            return 0;
        }
    }
    return w.previousError ? w.previousError(display, error) : 0;
}

[[noreturn]] int onXIOError(Display*) {
    if (w.onDisplayLost)
        w.onDisplayLost();
    // _exit runs no atexit handlers or static destructors, which might call X again, so stdio
    // buffers must be flushed by hand.
    std::fflush(nullptr);
    _exit(1);
}

} // namespace

void watchXDisplay(SDL_Window* window, void (*onDisplayLost)()) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    w = Watch{};
    w.display = info.info.x11.display;
    w.window = info.info.x11.window;
    w.onDisplayLost = onDisplayLost;
    w.previousError = XSetErrorHandler(onXError);
    w.previousIOError = XSetIOErrorHandler(onXIOError);
    // A write to a connection the server has closed would otherwise end the
    // process by SIGPIPE before Xlib can report the I/O error.
    struct sigaction current {};
    // Only the default disposition is replaced; a SIGPIPE handler installed elsewhere stays.
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
        std::signal(SIGPIPE, SIG_IGN);
}

bool isXWindowGone() { return w.bGone; }

void unwatchXDisplay() {
    if (!w.display)
        return;
    XSync(w.display, False);
    XSetErrorHandler(w.previousError);
    XSetIOErrorHandler(w.previousIOError);
    w = Watch{};
}
