#pragma once
// The two ways the X server ends a program's window from outside, which
// Xlib reports only through process-wide handlers whose defaults end the
// process on the spot, with nothing saved: another client destroys the
// window while the connection stays up (every later request about it fails
// with an X error), or the connection itself goes (the client killed, the
// server gone: an I/O error, after which no X call can be made). The window
// layer installs these handlers over SDL's own once its window exists.
// Main thread only.
struct SDL_Window;

// Installs the handlers for the window's display; a no-op off X. From the
// I/O error handler, onDisplayLost is called (it must make no SDL, GL or X
// call), then the process ends with status 1.
void watchXDisplay(SDL_Window* window, void (*onDisplayLost)());
// True once an X error named the window as no longer there. From then on
// every X error is ignored: the program is closing, and what it still does
// to the window can only fail.
bool isXWindowGone();
// After the window is destroyed, before the display closes: waits for the
// server's answer to every request sent so far, so errors about a gone
// window still meet these handlers, then puts back the handlers found.
void unwatchXDisplay();
