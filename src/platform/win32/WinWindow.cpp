/*
 * Keeps the program's single SDL window and presents it through window-handle calls. The state
 * sits in one global record without a lock, so creation, event pumping and the other calls belong
 * on one thread. createMainWindow opens the window hidden and ShowWindow makes it appear; from
 * then on pumpWindowEvents has to run regularly to turn SDL events into the registered callbacks.
 * Focus events and ShowWindow both maintain the shown and active flags that GetForegroundWindow
 * answers from.
 */
#include "platform/win32/WinWindow.h"

#include "platform/d3d8/RasteriserThreads.h"
#include "platform/win32/WinKeyboard.h"
#include "platform/win32/WinXDisplay.h"

#include <SDL2/SDL.h>

#include <string>

namespace {

struct MainWindow {
    SDL_Window* pWindow = nullptr;
    // The style value last set, kept here for GetWindowLongA; only its border bits are passed on
    // to SDL.
    LONG style = 0;
    // Stays true while the window is minimised; only SW_HIDE or destroying the window clears it.
    bool bShown = false;
    bool bActive = false;
    bool bQuit = false;
    WinWindowCallbacks callbacks;
    std::string error;
};

MainWindow g;

// Accepts only the handle of the open window, so null and a handle kept after destroyMainWindow
// are both refused.
SDL_Window* windowOf(HWND hWnd) {
    return (hWnd != nullptr && hWnd == g.pWindow) ? g.pWindow : nullptr;
}

// Reports changes only: minimising may bring both a minimised and a focus-lost event, but
// onFocusLost runs once. The flag changes before the callback, so GetForegroundWindow already
// gives the new answer inside it.
void setActive(bool bActive) {
    if (g.bActive == bActive)
        return;
    g.bActive = bActive;
    if (bActive && g.callbacks.onFocusGained)
        g.callbacks.onFocusGained();
    if (!bActive && g.callbacks.onFocusLost)
        g.callbacks.onFocusLost();
}

// The first close request (window closed, or a quit signal) is the one the
// shell hears of.
void requestQuit() {
    if (g.bQuit)
        return;
    g.bQuit = true;
    if (g.callbacks.onQuit)
        g.callbacks.onQuit();
}

void displayLost() {
    if (g.callbacks.onDisplayLost)
        g.callbacks.onDisplayLost();
}

// Decodes one UTF-8 sequence; returns the code point or -1.
int decodeUtf8(const unsigned char*& p) {
    int c = *p++;
    if (c < 0x80)
        return c;
    // A stray continuation byte (0x80 to 0xBF) is an error, but it has been consumed, so a
    // caller's loop still moves forward.
    int extra = (c >= 0xF0) ? 3 : (c >= 0xE0) ? 2 : (c >= 0xC0) ? 1 : -1;
    if (extra < 0)
        return -1;
    // The mask keeps the lead byte's payload. For C3 A9 it is 0x1F, which leaves 3, and (3 << 6) |
    // 0x29 gives 0xE9.
    int cp = c & (0x3F >> extra);
    for (int i = 0; i < extra; ++i) {
        // The string's terminating zero fails this test too, so a sequence that is cut short does
        // not read past the end. The failing byte is not consumed and starts the next call.
        if ((*p & 0xC0) != 0x80)
            return -1;
        cp = (cp << 6) | (*p++ & 0x3F);
    }
    return cp;
}

// DirectInput scan codes of the keys readable before the input service exists.
struct KeyRow {
    int dik;
    SDL_Scancode scancode;
};
constexpr KeyRow keyRows[] = {
    {0x01, SDL_SCANCODE_ESCAPE}, {0x2A, SDL_SCANCODE_LSHIFT}, {0x36, SDL_SCANCODE_RSHIFT},
    {0x43, SDL_SCANCODE_F9},     {0x44, SDL_SCANCODE_F10},    {0x57, SDL_SCANCODE_F11},
};

} // namespace

// A second call returns the open window and ignores its arguments. On failure the reason is kept
// for getWindowError.
HWND createMainWindow(const char* caption, int clientWidth, int clientHeight) {
    if (g.pWindow)
        return g.pWindow;
    // Before the window opens GL on the display, which fixes it.
    chooseRasteriserThreads();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        g.error = SDL_GetError();
        return nullptr;
    }
    // The drawing layer uses no depth or stencil test, whether it draws into
    // the window itself or into its own off-screen back buffer.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    // These attributes must be set before SDL_CreateWindow, which chooses the window's format from
    // them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_Window* pWindow = SDL_CreateWindow(caption, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, clientWidth,
                                           clientHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!pWindow) {
        g.error = SDL_GetError();
        // SDL counts subsystem starts, so the one above is undone before giving up.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    g.pWindow = pWindow;
    watchXDisplay(pWindow, displayLost);
    g.style = static_cast<LONG>(WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
    g.bShown = false;
    g.bActive = false;
    g.bQuit = false;
    return pWindow;
}

// The quit flag and the callbacks are kept, so pumpWindowEvents still reports a quit after the
// window is gone.
void destroyMainWindow(HWND hWnd) {
    SDL_Window* pWindow = windowOf(hWnd);
    if (!pWindow)
        return;
    SDL_DestroyWindow(pWindow);
    unwatchXDisplay();
    g.pWindow = nullptr;
    g.bShown = false;
    g.bActive = false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// The pointer refers to the stored text and holds until a later failure replaces it.
const char* getWindowError() { return g.error.c_str(); }

void setWindowCallbacks(const WinWindowCallbacks& callbacks) { g.callbacks = callbacks; }

// Empties the whole event queue, even after a quit request, and returns false once a quit has been
// asked for.
bool pumpWindowEvents() {
    if (!g.pWindow)
        return !g.bQuit;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT:
            requestQuit();
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                setActive(true);
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
            case SDL_WINDOWEVENT_MINIMIZED:
                setActive(false);
                break;
            // SDL follows the closing of the last window with SDL_QUIT; requestQuit lets only the
            // first of the two through.
            case SDL_WINDOWEVENT_CLOSE:
                requestQuit();
                break;
            default:
                break;
            }
            break;
        case SDL_TEXTINPUT: {
            const unsigned char* p = reinterpret_cast<const unsigned char*>(event.text.text);
            // One event may carry several characters, and each is passed on separately.
            while (*p) {
                int cp = decodeUtf8(p);
                int c = cp < 0 ? -1 : toCodePage1252(static_cast<unsigned>(cp));
                // Malformed sequences and characters outside the code page arrive here as -1 and
                // are dropped.
                if (c > 0 && g.callbacks.onChar)
                    g.callbacks.onChar(c);
            }
            break;
        }
        case SDL_KEYDOWN:
            // Keys that produce control characters reach the character
            // callback too, as they do from a text-entry window.
            if (g.callbacks.onChar) {
                // Repeats are not filtered out, so a held Backspace keeps sending '\b'.
                SDL_Keycode key = event.key.keysym.sym;
                if (key == SDLK_RETURN || key == SDLK_KP_ENTER)
                    g.callbacks.onChar('\r');
                else if (key == SDLK_BACKSPACE)
                    g.callbacks.onChar('\b');
                else if (key == SDLK_ESCAPE)
                    g.callbacks.onChar(27);
                else if (key == SDLK_TAB)
                    g.callbacks.onChar('\t');
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT && g.callbacks.onMouseDown)
                g.callbacks.onMouseDown(event.button.x, event.button.y);
            break;
        default:
            break;
        }
    }
    // Taken like the close box: the game shuts down and saves as it would.
    if (isXWindowGone())
        requestQuit();
    return !g.bQuit;
}

// SDL refreshes this state as events are pumped, so a loop that waits for a key must also call
// pumpWindowEvents. Codes missing from keyRows read as not pressed.
bool isWindowKeyDown(int dikCode) {
    if (!g.pWindow)
        return false;
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    for (const KeyRow& row : keyRows)
        if (row.dik == dikCode)
            return row.scancode < count && state[row.scancode] != 0;
    return false;
}

LONG GetWindowLongA(HWND hWnd, int index) {
    if (!windowOf(hWnd) || index != GWL_STYLE)
        return 0;
    return g.style;
}

LONG SetWindowLongA(HWND hWnd, int index, LONG value) {
    SDL_Window* pWindow = windowOf(hWnd);
    if (!pWindow || index != GWL_STYLE)
        return 0;
    LONG old = g.style;
    g.style = value;
    DWORD style = static_cast<DWORD>(value);
    // WS_POPUP wins over the caption bits: a style with both gets no border.
    bool bBordered = (style & WS_CAPTION) != 0 && (style & WS_POPUP) == 0;
    SDL_SetWindowBordered(pWindow, bBordered ? SDL_TRUE : SDL_FALSE);
    return old;
}

BOOL GetWindowPlacement(HWND hWnd, WINDOWPLACEMENT* placement) {
    SDL_Window* pWindow = windowOf(hWnd);
    if (!pWindow || !placement)
        return FALSE;
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(pWindow, &x, &y);
    SDL_GetWindowSize(pWindow, &w, &h);
    Uint32 flags = SDL_GetWindowFlags(pWindow);
    placement->length = sizeof(WINDOWPLACEMENT);
    placement->flags = 0;
    // The shown flag is tested first, so a hidden window reports SW_HIDE even if it is also
    // minimised.
    placement->showCmd = !g.bShown ? SW_HIDE : (flags & SDL_WINDOW_MINIMIZED) ? SW_SHOWMINIMIZED : SW_SHOWNORMAL;
    placement->ptMinPosition = {-1, -1};
    placement->ptMaxPosition = {-1, -1};
    // The right and bottom edges are position plus size: a 640 x 480 window at (100, 50) gives
    // {100, 50, 740, 530}.
    placement->rcNormalPosition = {x, y, x + w, y + h};
    return TRUE;
}

BOOL SetWindowPlacement(HWND hWnd, const WINDOWPLACEMENT* placement) {
    SDL_Window* pWindow = windowOf(hWnd);
    if (!pWindow || !placement)
        return FALSE;
    const RECT& r = placement->rcNormalPosition;
    int w = r.right - r.left;
    int h = r.bottom - r.top;
    // An empty rectangle leaves the size alone but still moves the window; in full screen neither
    // size nor position is touched.
    if (w > 0 && h > 0 && !(SDL_GetWindowFlags(pWindow) & SDL_WINDOW_FULLSCREEN))
        SDL_SetWindowSize(pWindow, w, h);
    if (!(SDL_GetWindowFlags(pWindow) & SDL_WINDOW_FULLSCREEN))
        SDL_SetWindowPosition(pWindow, r.left, r.top);
    // Comes last, so a hidden window appears already in its new place.
    ShowWindow(hWnd, static_cast<int>(placement->showCmd));
    return TRUE;
}

// SDL sizes a window by its client area, without the frame, so the rectangle needs no enlarging.
BOOL AdjustWindowRect(RECT* rect, DWORD, BOOL) { return rect ? TRUE : FALSE; }

BOOL SetWindowPos(HWND hWnd, HWND, int x, int y, int cx, int cy, UINT flags) {
    SDL_Window* pWindow = windowOf(hWnd);
    if (!pWindow)
        return FALSE;
    if (!(flags & SWP_NOSIZE) && cx > 0 && cy > 0)
        SDL_SetWindowSize(pWindow, cx, cy);
    if (!(flags & SWP_NOMOVE))
        SDL_SetWindowPosition(pWindow, x, y);
    // Stacking order: the window is never kept above others, so "not
    // top-most" needs nothing further.
    return TRUE;
}

// The result tells whether the window was shown before, not whether the call worked; a wrong
// handle also gives FALSE.
BOOL ShowWindow(HWND hWnd, int showCmd) {
    SDL_Window* pWindow = windowOf(hWnd);
    if (!pWindow)
        return FALSE;
    BOOL bWasShown = g.bShown ? TRUE : FALSE;
    switch (showCmd) {
    case SW_HIDE:
        SDL_HideWindow(pWindow);
        g.bShown = false;
        // Goes through setActive, so hiding an active window runs onFocusLost.
        setActive(false);
        break;
    case SW_SHOWMINIMIZED:
        SDL_ShowWindow(pWindow);
        SDL_MinimizeWindow(pWindow);
        // A program's first window is activated when it is shown, even
        // minimised, so it counts as the foreground window.
        if (!g.bShown)
            g.bActive = true;
        g.bShown = true;
        break;
    default:
        SDL_ShowWindow(pWindow);
        if (SDL_GetWindowFlags(pWindow) & SDL_WINDOW_MINIMIZED)
            SDL_RestoreWindow(pWindow);
        // Set directly rather than through setActive, so the first showing runs no callback, and a
        // focus-gained event that follows finds the flag already true. The test has to come before
        // bShown changes.
        if (!g.bShown)
            g.bActive = true;
        g.bShown = true;
        break;
    }
    return bWasShown;
}

// TRUE means the request was made. For a window already shown, the active flag changes only when
// SDL reports the focus.
BOOL SetForegroundWindow(HWND hWnd) {
    SDL_Window* pWindow = windowOf(hWnd);
    if (!pWindow)
        return FALSE;
    ShowWindow(hWnd, SW_SHOWNORMAL);
    SDL_RaiseWindow(pWindow);
    return TRUE;
}

BOOL GetClientRect(HWND hWnd, RECT* rect) {
    SDL_Window* pWindow = windowOf(hWnd);
    if (!pWindow || !rect)
        return FALSE;
    int w = 0, h = 0;
    SDL_GetWindowSize(pWindow, &w, &h);
    *rect = {0, 0, w, h};
    return TRUE;
}

BOOL SystemParametersInfoA(UINT action, UINT, void* pvParam, UINT) {
    if (action != SPI_GETWORKAREA || !pvParam || !SDL_WasInit(SDL_INIT_VIDEO))
        return FALSE;
    // Display 0 is used before the window exists and when SDL cannot tell which display it is on.
    int display = g.pWindow ? SDL_GetWindowDisplayIndex(g.pWindow) : 0;
    SDL_Rect r;
    // Usable bounds leave out desktop panels: origin (0, 32) with size 1920 x 1048 becomes {0, 32,
    // 1920, 1080}.
    if (SDL_GetDisplayUsableBounds(display < 0 ? 0 : display, &r) != 0)
        return FALSE;
    *static_cast<RECT*>(pvParam) = {r.x, r.y, r.x + r.w, r.y + r.h};
    return TRUE;
}

HWND GetForegroundWindow() { return (g.pWindow && g.bShown && g.bActive) ? g.pWindow : nullptr; }
