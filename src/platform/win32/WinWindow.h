#pragma once
// The program's one main window, in the shape of the few window-system calls
// the engine makes (style, placement, client size, work area, foreground
// state), on an SDL2 window that carries an OpenGL surface for the drawing
// layer. The shell creates it hidden, registers its callbacks and pumps the
// window's events once per idle pass; the graphics service gives it its final
// style and place. Main thread only.
#include "platform/win32/WinTypes.h"

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

struct POINT {
    LONG x;
    LONG y;
};

struct WINDOWPLACEMENT {
    UINT length;
    UINT flags;
    UINT showCmd;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
};

// Window style bits. A window with WS_POPUP and without WS_CAPTION has no
// decorations; with WS_CAPTION it is a normal titled window.
constexpr DWORD WS_POPUP = 0x80000000u;
constexpr DWORD WS_CAPTION = 0x00C00000u;
constexpr DWORD WS_SYSMENU = 0x00080000u;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000u;
constexpr int GWL_STYLE = -16;

// Show commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOW = 5;
constexpr int SW_RESTORE = 9;

constexpr UINT SPI_GETWORKAREA = 0x0030;

// SetWindowPos: the insert-after value and the flags the engine uses.
inline HWND const HWND_NOTOPMOST = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-2));
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;

// What the shell hears from the window. Each may be null.
struct WinWindowCallbacks {
    void (*onQuit)() = nullptr;          // the window was closed, or SIGINT/SIGTERM
    void (*onFocusLost)() = nullptr;     // the window stopped being the active one
    void (*onFocusGained)() = nullptr;   // the window became the active one
    void (*onChar)(int character) = nullptr;    // a typed character (code page 1252)
    void (*onMouseDown)(int x, int y) = nullptr; // left button pressed, client pixels
    // The connection to the display is gone (the program killed from the
    // desktop, the X server ended): the last chance to save, without any
    // window, SDL or GL call; the process ends with status 1 when it returns.
    void (*onDisplayLost)() = nullptr;
};

// Creates the main window, hidden, with the caption and the given client
// size. Returns null (after logging nothing) when there is no display; the
// reason is in getWindowError(). Only one main window exists at a time.
HWND createMainWindow(const char* caption, int clientWidth, int clientHeight);
void destroyMainWindow(HWND hWnd);
const char* getWindowError();

void setWindowCallbacks(const WinWindowCallbacks& callbacks);

// Handles every pending window event, calling the registered callbacks.
// Returns false once the window has been asked to close (and from then on);
// a window destroyed from outside counts as closed.
bool pumpWindowEvents();

// Whether the key with the given DirectInput scan code is held, for the few
// keys the frame loop reads before the input service exists (F9, F10, F11,
// the shift keys, Escape). Unknown codes read as up.
bool isWindowKeyDown(int dikCode);

// The window-system calls the graphics service makes. hWnd is the main window.
LONG GetWindowLongA(HWND hWnd, int index);
LONG SetWindowLongA(HWND hWnd, int index, LONG value);
BOOL GetWindowPlacement(HWND hWnd, WINDOWPLACEMENT* placement);
BOOL SetWindowPlacement(HWND hWnd, const WINDOWPLACEMENT* placement);
// The window's frame is drawn by the desktop outside the client area, so the
// window rectangle equals the client rectangle.
BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL bMenu);
BOOL SetWindowPos(HWND hWnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL ShowWindow(HWND hWnd, int showCmd);
// Brings the window to the front for the user: shown, restored when
// minimised, raised above the others and given the input focus where the
// desktop allows it. FALSE without the window.
BOOL SetForegroundWindow(HWND hWnd);
BOOL GetClientRect(HWND hWnd, RECT* rect);
// SPI_GETWORKAREA only: pvParam is a RECT*. FALSE when no display is open.
BOOL SystemParametersInfoA(UINT action, UINT param, void* pvParam, UINT winIni);
// The main window while it is shown and active, else null.
HWND GetForegroundWindow();
